// How orma states an operation's status: in readable lines and in the messages of a store or
// read that failed.
// Threads: any; nothing is shared.
#pragma once

#include <cstdint>
#include <string>

#include "host/status.h"

/// "eWasErased (22)".
std::string statusText(Orma::ErrorStatus status);
/// "status: eWasErased (22)".
std::string statusLine(Orma::ErrorStatus status);

/// Why the store on the object `handle` failed, for a message: "object 21 would hold more than
/// the 16384 bytes of extended data an object may hold (status: eExtendedDataTooLarge (61))".
std::string storeRefusal(Orma::ErrorStatus status, std::uint64_t handle);
/// Why the object `handle` could not be opened or read: "the read of object 21 failed (status:
/// eOutOfMemory (6))".
std::string readRefusal(Orma::ErrorStatus status, std::uint64_t handle);
