/*
 * Builds the wording of a status in steps: statusText gives its name and number, statusLine puts
 * "status: " before that, and the two refusals set the line in a sentence that names the object.
 */
#include "status_text.h"

#include "host/database.h"
#include "drawing/handle_text.h"

std::string statusText(Orma::ErrorStatus status) {
    return std::string(Orma::statusName(status)) + " (" + std::to_string(status) + ")";
}

std::string statusLine(Orma::ErrorStatus status) { return "status: " + statusText(status); }

std::string storeRefusal(Orma::ErrorStatus status, std::uint64_t handle) {
    const std::string object = "object " + handleText(handle);
    // Only this status brings in the byte limit; another failure is told by its status alone.
    if (status == Orma::eExtendedDataTooLarge)
        return object + " would hold more than the " + std::to_string(OxDb::kMaxExtendedDataBytes) +
               " bytes of extended data an object may hold (" + statusLine(status) + ")";
    return "the store on " + object + " failed (" + statusLine(status) + ")";
}

std::string readRefusal(Orma::ErrorStatus status, std::uint64_t handle) {
    return "the read of object " + handleText(handle) + " failed (" + statusLine(status) + ")";
}
