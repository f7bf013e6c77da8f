// orma's exit statuses, and the usage-error message every command prints alike.
// Threads: the main thread only.
#pragma once

#include <string>

#include "host/status.h"

enum ExitCode {
    /// Everything the command was asked was done: read whole, or stored and saved.
    kExitSuccess = 0,
    /// The command ran and printed its answer, which is not a success: an operation gave a
    /// status other than eOk, nothing matched what the command names, a target is broken, or a
    /// store was refused (and nothing was written).
    kExitUnsuccessful = 1,
    /// A usage or file error: a message on standard error, nothing written.
    kExitUsage = 2,
};

/// Prints "orma: MESSAGE" on standard error; the usage exit status, 2.
int usageError(const std::string& message);

/// The exit status of an operation's status: kExitSuccess for eOk, else kExitUnsuccessful.
int exitCodeOf(Orma::ErrorStatus status);
