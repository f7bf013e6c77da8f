// What the module prints through oxutPrintf while an operation runs. In the readable mode the
// texts go straight to standard error, or, while a progress line holds the terminal's last line,
// all at the end; in the JSON mode they are collected, one entry per print, exactly as printed,
// for the "messages" of the command's document. Installs its print sink for its life and
// restores the previous one.
// Threads: the main thread only.
#pragma once

#include <string>
#include <vector>

#include "host/print.h"

class ModuleMessages {
public:
    enum class Mode { kToStandardError, kToStandardErrorAtEnd, kCollect };
    /// The mode of a command: kCollect for JSON, kToStandardErrorAtEnd while progress shows.
    static Mode forCommand(bool json, bool progressShown);
    explicit ModuleMessages(Mode mode);
    /// Restores the previous sink; in the readable modes writes what is left to write and ends
    /// an unfinished line on standard error.
    ~ModuleMessages();
    ModuleMessages(const ModuleMessages&) = delete;
    ModuleMessages& operator=(const ModuleMessages&) = delete;

    /// Every text printed so far, in order (collected in both modes). Throws std::bad_alloc
    /// when one could not be kept for want of memory: the list is then not the module's.
    const std::vector<std::string>& texts() const;

private:
    static void sink(const char* text, void* context);
    Mode mMode;
    std::vector<std::string> mTexts;
    bool mLost = false;  // a text could not be kept
    OxPrintSink mPrevious = nullptr;
    void* mPreviousContext = nullptr;
};
