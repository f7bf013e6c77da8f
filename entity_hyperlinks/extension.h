// The routines behind the seven operations of the hyperlink protocol extension: opening an
// object by id with a class check, and registering the application name of the record.
#pragma once

#include <cstdint>

#include "host/database.h"
#include "host/runtime.h"
#include "entity_hyperlinks/hyperlink_pe_impl.h"
#include "module/is_kind_of.h"

/// Makes sure `database` knows the registered application `name`: 5100 (OxUt::kNormal) when it
/// does now, -5001 (OxUt::kError) when the name is not acceptable or `database` is null or the
/// record cannot be made. The name is checked before the database. `why`, when given, receives
/// the host's status of making the record (eOk when it was not asked).
int registerApplicationName(OxDbDatabase* database, const char* name, Orma::ErrorStatus* why = nullptr);

/// Opens the object with `id` and insists that it is a T. On an open failure returns that
/// status and leaves `object` unwritten. On an object of another class stores null, closes the
/// object and returns eWrongObjectType; a failed close of it stops the host. On success the
/// caller closes `object`.
template <class T>
Orma::ErrorStatus openObjectAs(T*& object, OxDbObjectId id, OxDb::OpenMode mode, bool openErased) {
    OxDbObject* opened = nullptr;
    const Orma::ErrorStatus status = oxdbOpenOxDbObject(opened, id, mode, openErased);
    if (status != Orma::eOk) return status;
    if (isKindOf(opened, T::desc())) {
        object = static_cast<T*>(opened);
        return Orma::eOk;
    }
    object = nullptr;
    if (opened->close() != Orma::eOk) oxrx_abort("Failed OxDbObject::close()");
    return Orma::eWrongObjectType;
}
