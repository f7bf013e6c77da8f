// OxDbDatabase: a drawing database. It owns the objects added to it, in the order they were
// added, and the records of its registered applications.
#pragma once

#include <cstdint>

#include "host/db_object.h"
#include "host/export.h"
#include "host/object_id.h"
#include "host/status.h"

class OXHOST_API OxDbDatabase {
public:
    OxDbDatabase();
    /// Deletes every object of the database; their ids become unknown.
    ~OxDbDatabase();
    OxDbDatabase(const OxDbDatabase&) = delete;
    OxDbDatabase& operator=(const OxDbDatabase&) = delete;

    /// Takes `object` into the database and stores its new id in `id`. `handle` 0 picks a free
    /// handle (the one after the largest taken, or once FFFFFFFFFFFFFFFF is taken, the lowest
    /// free one); any other value, up to FFFFFFFFFFFFFFFF, is used as given (eDuplicateHandle
    /// when taken). eInvalidInput for a null object, eAlreadyInDatabase when it is in a
    /// database already.
    /// On success the database owns the object and it is closed.
    Orma::ErrorStatus addObject(OxDbObject* object, OxDbObjectId& id, std::uint64_t handle = 0);

    /// The objects in the order they were added (registered-application records excluded).
    std::int32_t numObjects() const;
    OxDbObjectId objectIdAt(std::int32_t index) const;  // null outside 0..numObjects()-1
    OxDbObjectId objectIdForHandle(std::uint64_t handle) const;  // null when unknown

    /// Registered applications, in the order they were registered. Names are compared exactly.
    bool isApplicationRegistered(const char* name) const;
    std::int32_t numRegisteredApplications() const;
    const char* registeredApplicationAt(std::int32_t index) const;  // null outside the range
    /// The id of the record of a registered application, or a null id.
    OxDbObjectId applicationRecordId(const char* name) const;

    /// Objects of this database open now, in any mode (registered-application records
    /// included): 0 once every open has been ended by its close.
    std::int32_t numOpenObjects() const;

    struct Impl;

private:
    Impl* m;
};

/// Opens the object with `id` in `mode` and stores it in `object` (null on failure).
/// eNullObjectId, eUnknownObjectId, eWasErased (unless `openErased`), eWasOpenForWrite when a
/// writer holds it, eWasOpenForRead for a write open while readers hold it, or an injected
/// open failure.
OXHOST_API Orma::ErrorStatus oxdbOpenOxDbObject(OxDbObject*& object, OxDbObjectId id,
                                                OxDb::OpenMode mode, bool openErased = false);
