#include "entity_hyperlinks/extended_data_report.h"

#include <cstring>

#include "host_image.h"

namespace {

// The host's report, as the stand-in declares it: a C function, so that its name is the same
// in every C++ ABI.
extern "C" {
using ReportFunction = bool (*)();
}

// Set and cleared only while no operation runs; read by operations on any thread.
ReportFunction gReport = nullptr;

}  // namespace

void findExtendedDataReport() {
    void* const address = findInHostImage("oxdbExtendedDataOutOfMemory");
    ReportFunction report = nullptr;
    static_assert(sizeof report == sizeof address, "a function's address fits a data pointer");
    std::memcpy(&report, &address, sizeof report);
    gReport = report;
}

void forgetExtendedDataReport() { gReport = nullptr; }

bool hostReportsFailedCopies() { return gReport != nullptr; }

bool lastCopyRanOutOfMemory() { return gReport != nullptr && gReport(); }
