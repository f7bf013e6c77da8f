// The host's status type. 0 is success; every failure a host call can report has a name here.
// Values are part of the host's interface: modules compare against them and pass them on.
#pragma once

#include <cstdint>

#include "host/export.h"

namespace Orma {

enum ErrorStatus : std::int32_t {
    eOk = 0,
    eNotImplemented = 1,
    eNotApplicable = 3,          // the operation does not apply to this object
    eInvalidInput = 5,           // a null pointer or a value out of range was passed
    eOutOfMemory = 6,
    eNullObjectId = 20,          // an open was asked for with a cleared id
    eUnknownObjectId = 21,       // the id names no object, or one of a database that is gone
    eWasErased = 22,             // the object is erased and openErased was false
    eWasOpenForRead = 23,        // a write open met readers
    eWasOpenForWrite = 24,       // an open met the writer
    eWasNotOpen = 25,            // close of an object that is not open
    eNotOpenForWrite = 26,       // a change to an object that is not open for write
    eWrongObjectType = 46,       // an opened object has the wrong class
    eMalformedExtendedData = 52, // a stored record cannot be decoded
    eApplicationNotRegistered = 60, // extended data names an application the database lacks
    eExtendedDataTooLarge = 61,  // the object's extended data would pass its size limit
    eBadExtendedData = 62,       // a list the host cannot store: no leading 1001, unknown code
    eBadApplicationName = 63,    // a name a registered application may not have
    eNotInDatabase = 64,         // the object belongs to no database
    eAlreadyInDatabase = 65,     // the object was added to a database already
    eDuplicateHandle = 66,       // a handle that the database already holds
    eModuleNotFound = 80,        // no module file at the path
    eModuleLoadFailed = 81,      // the file exists but the platform loader refused it
    eModuleExportMissing = 82,   // a required entry function is not exported
    eModuleWrongVersion = 83,    // the module's API version is not this host's
    eModuleAlreadyLoaded = 84,
    eModuleNotLoaded = 85,
};

/// The name of a status ("eOk", "eWasErased", ...), or "eUnknownStatus" for a value that has
/// none. The text is static.
OXHOST_API const char* statusName(ErrorStatus status);

}  // namespace Orma
