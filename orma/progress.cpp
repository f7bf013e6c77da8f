#include "progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

bool standardErrorIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

bool Progress::wouldShow(std::size_t total, bool json) {
    return !json && total > kProgressThreshold && standardErrorIsTerminal();
}

Progress::Progress(std::string what, std::size_t total, bool json)
    : mWhat(std::move(what)), mTotal(total), mShown(wouldShow(total, json)) {
    if (!mShown) return;
    // Until the first step is counted, the work is named with its size.
    const std::string line = "orma " + mWhat + ": " + std::to_string(mTotal) + " objects ...";
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    mWidth = line.size();
    mLastDrawn = std::chrono::steady_clock::now();
}

Progress::~Progress() {
    if (!mShown) return;
    // Spaces over the last line, then back to its start: the terminal is as it was.
    std::fprintf(stderr, "\r%s\r", std::string(mWidth, ' ').c_str());
    std::fflush(stderr);
}

void Progress::draw(std::size_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (now - mLastDrawn < std::chrono::milliseconds(100)) return;
    mLastDrawn = now;
    const unsigned percent = mTotal == 0 ? 100u : static_cast<unsigned>(done * 100 / mTotal);
    const std::string line = "orma " + mWhat + ": " + std::to_string(done) + " of " + std::to_string(mTotal) +
                             " objects (" + std::to_string(percent) + "%)";
    // Spaces after a shorter line cover what is left of the longer one before it.
    const std::size_t cover = mWidth > line.size() ? mWidth - line.size() : 0;
    std::fprintf(stderr, "\r%s%s", line.c_str(), std::string(cover, ' ').c_str());
    std::fflush(stderr);
    mWidth = line.size();
}
