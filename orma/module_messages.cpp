#include "module_messages.h"

#include <cstdio>
#include <cstring>
#include <new>

ModuleMessages::ModuleMessages(Mode mode) : mMode(mode) {
    mPrevious = oxutSetPrintSink(&ModuleMessages::sink, this, &mPreviousContext);
}

ModuleMessages::Mode ModuleMessages::forCommand(bool json, bool progressShown) {
    if (json) return Mode::kCollect;
    return progressShown ? Mode::kToStandardErrorAtEnd : Mode::kToStandardError;
}

ModuleMessages::~ModuleMessages() {
    oxutSetPrintSink(mPrevious, mPreviousContext);
    if (mMode == Mode::kToStandardErrorAtEnd)
        for (const std::string& text : mTexts) std::fputs(text.c_str(), stderr);
    if (mMode != Mode::kCollect && !mTexts.empty()) {
        const std::string& last = mTexts.back();
        if (last.empty() || last.back() != '\n') std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

const std::vector<std::string>& ModuleMessages::texts() const {
    if (mLost) throw std::bad_alloc();
    return mTexts;
}

void ModuleMessages::sink(const char* text, void* context) {
    auto* self = static_cast<ModuleMessages*>(context);
    // Called from inside the module: nothing may be thrown back through it. A text that cannot
    // be kept is reported when the texts are asked for.
    try {
        self->mTexts.emplace_back(text);
    } catch (...) {
        self->mLost = true;
    }
    if (self->mMode == Mode::kToStandardError) std::fputs(text, stderr);
}
