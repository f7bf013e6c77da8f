#include "entity_hyperlinks/copy_failures.h"

#include <cstring>

#include "host_image.h"

namespace {

// The host's report, as the stand-in declares it: a C function, so that its name is the same
// in every C++ ABI.
extern "C" {
using CopyFailureReport = bool (*)();
}

// Set and cleared only while no operation runs; read by operations on any thread.
CopyFailureReport gReport = nullptr;

}  // namespace

void findCopyFailureReport() {
    void* const address = findInHostImage("oxdbExtendedDataOutOfMemory");
    CopyFailureReport report = nullptr;
    static_assert(sizeof report == sizeof address, "a function's address fits a data pointer");
    std::memcpy(&report, &address, sizeof report);
    gReport = report;
}

void forgetCopyFailureReport() { gReport = nullptr; }

bool hostReportsCopyFailures() { return gReport != nullptr; }

bool lastCopyRanOutOfMemory() { return gReport != nullptr && gReport(); }
