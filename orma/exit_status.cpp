/*
 * Turns outcomes into exit statuses; neither function ends the process.
 */
#include "exit_status.h"

#include <cstdio>

int usageError(const std::string& message) {
    // Passed as an argument, so a "%" in `message` prints literally.
    std::fprintf(stderr, "orma: %s\n", message.c_str());
    return kExitUsage;
}

int exitCodeOf(Orma::ErrorStatus status) { return status == Orma::eOk ? kExitSuccess : kExitUnsuccessful; }
