/*
 * Status values are turned into their enumerator names through one switch that hands out string
 * literals, which callers must not free.
 */
#include "host/status.h"

namespace Orma {

const char* statusName(ErrorStatus status) {
    // There is no default case, so a compiler that checks switches over enums can point out an
    // enumerator added without a name here.
    switch (status) {
    case eOk: return "eOk";
    case eNotImplemented: return "eNotImplemented";
    case eNotApplicable: return "eNotApplicable";
    case eInvalidInput: return "eInvalidInput";
    case eOutOfMemory: return "eOutOfMemory";
    case eNullObjectId: return "eNullObjectId";
    case eUnknownObjectId: return "eUnknownObjectId";
    case eWasErased: return "eWasErased";
    case eWasOpenForRead: return "eWasOpenForRead";
    case eWasOpenForWrite: return "eWasOpenForWrite";
    case eWasNotOpen: return "eWasNotOpen";
    case eNotOpenForWrite: return "eNotOpenForWrite";
    case eWrongObjectType: return "eWrongObjectType";
    case eMalformedExtendedData: return "eMalformedExtendedData";
    case eApplicationNotRegistered: return "eApplicationNotRegistered";
    case eExtendedDataTooLarge: return "eExtendedDataTooLarge";
    case eBadExtendedData: return "eBadExtendedData";
    case eBadApplicationName: return "eBadApplicationName";
    case eNotInDatabase: return "eNotInDatabase";
    case eAlreadyInDatabase: return "eAlreadyInDatabase";
    case eDuplicateHandle: return "eDuplicateHandle";
    case eModuleNotFound: return "eModuleNotFound";
    case eModuleLoadFailed: return "eModuleLoadFailed";
    case eModuleExportMissing: return "eModuleExportMissing";
    case eModuleWrongVersion: return "eModuleWrongVersion";
    case eModuleAlreadyLoaded: return "eModuleAlreadyLoaded";
    case eModuleNotLoaded: return "eModuleNotLoaded";
    }
    // ErrorStatus has a fixed underlying type, so it can hold integers that no enumerator names.
    // For example, 2 lies between eNotImplemented (1) and eNotApplicable (3), matches no case and
    // ends here.
    return "eUnknownStatus";
}

}  // namespace Orma
