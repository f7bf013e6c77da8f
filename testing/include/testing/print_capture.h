// Captures what the host prints to its command line (oxutPrintf) while it lives, instead of
// letting it reach standard output. One capture at a time; restores the previous sink.
#pragma once

#include <string>
#include <vector>

#include "host/print.h"
#include "testing/cases/rows.h"

class PrintCapture {
public:
    PrintCapture();
    ~PrintCapture();
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;

    /// Every text printed, one entry per oxutPrintf call, in order.
    const std::vector<std::string>& texts() const { return mTexts; }
    /// All of it joined.
    std::string all() const;
    void clear() { mTexts.clear(); }

private:
    static void sink(const char* text, void* context);
    std::vector<std::string> mTexts;
    OxPrintSink mPrevious;
    void* mPreviousContext;
};

/// Texts of a case table (testing/cases/rows.h), as PrintCapture::texts() lists them.
inline std::vector<std::string> textsOf(cases::TextRows rows) { return std::vector<std::string>(rows.begin(), rows.end()); }
