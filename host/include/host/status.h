// The host's status type. 0 is success; every failure a host call can report has a name here.
// Values are part of the host's interface: modules compare against them and pass them on.
#pragma once

#include <cstdint>

#include "host/export.h"

namespace Orma {

/// Every status, once: X(name, value) for each, in the order of their values. The enum and
/// statusName are made from this list, and so is anything else that must cover every status.
#define ORMA_ERROR_STATUSES(X)                                                                         \
    X(eOk, 0)                                                                                          \
    X(eNotImplemented, 1)                                                                              \
    X(eNotApplicable, 3)             /* the operation does not apply to this object */                 \
    X(eInvalidInput, 5)              /* a null pointer or a value out of range was passed */           \
    X(eOutOfMemory, 6)                                                                                 \
    X(eNullObjectId, 20)             /* an open was asked for with a cleared id */                     \
    X(eUnknownObjectId, 21)          /* the id names no object, or one of a database that is gone */   \
    X(eWasErased, 22)                /* the object is erased and openErased was false */               \
    X(eWasOpenForRead, 23)           /* a write open met readers */                                    \
    X(eWasOpenForWrite, 24)          /* an open met the writer */                                      \
    X(eWasNotOpen, 25)               /* close of an object that is not open */                         \
    X(eNotOpenForWrite, 26)          /* a change to an object that is not open for write */            \
    X(eWrongObjectType, 46)          /* an opened object has the wrong class */                        \
    X(eMalformedExtendedData, 52)    /* a stored record cannot be decoded */                           \
    X(eApplicationNotRegistered, 60) /* extended data names an application the database lacks */       \
    X(eExtendedDataTooLarge, 61)     /* the object's extended data would pass its size limit */        \
    X(eBadExtendedData, 62)          /* a list the host cannot store: no leading 1001, unknown code */ \
    X(eBadApplicationName, 63)       /* a name a registered application may not have */                \
    X(eNotInDatabase, 64)            /* the object belongs to no database */                           \
    X(eAlreadyInDatabase, 65)        /* the object was added to a database already */                  \
    X(eDuplicateHandle, 66)          /* a handle that the database already holds */                    \
    X(eModuleNotFound, 80)           /* no module file at the path */                                  \
    X(eModuleLoadFailed, 81)         /* the file exists but the platform loader refused it */          \
    X(eModuleExportMissing, 82)      /* a required entry function is not exported */                   \
    X(eModuleWrongVersion, 83)       /* the module's API version is not this host's */                 \
    X(eModuleAlreadyLoaded, 84)                                                                        \
    X(eModuleNotLoaded, 85)

#define ORMA_ERROR_STATUS_ENUMERATOR(name, value) name = value,
enum ErrorStatus : std::int32_t { ORMA_ERROR_STATUSES(ORMA_ERROR_STATUS_ENUMERATOR) };
#undef ORMA_ERROR_STATUS_ENUMERATOR

/// The name of a status ("eOk", "eWasErased", ...), or "eUnknownStatus" for a value that has
/// none. The text is static.
OXHOST_API const char* statusName(ErrorStatus status);

}  // namespace Orma
