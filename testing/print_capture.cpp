/*
 * Collects the host's printed texts while a PrintCapture lives; the static sink finds its object
 * through the context pointer.
 */
#include "testing/print_capture.h"

PrintCapture::PrintCapture() { mPrevious = oxutSetPrintSink(&PrintCapture::sink, this, &mPreviousContext); }

// Nested captures must end in reverse order, since each restores the sink it found.
PrintCapture::~PrintCapture() { oxutSetPrintSink(mPrevious, mPreviousContext); }

std::string PrintCapture::all() const {
    std::string joined;
    for (const std::string& text : mTexts) joined += text;
    return joined;
}

void PrintCapture::sink(const char* text, void* context) {
    static_cast<PrintCapture*>(context)->mTexts.emplace_back(text);
}
