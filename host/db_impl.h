// The inside of the host's database objects, shared by the database sources only; modules
// never include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/db_database.h"
#include "host/db_object.h"
#include "host/object_id.h"
#include "host/result_buffer.h"
#include "host/status.h"

// --- The process-wide id table (object_table.cpp) -------------------------------------------
// Maps ids to live objects of every database. Ids are handed out once and never again; an id
// whose object is gone is unknown for good. Any thread may call these at any time.

/// A new id for `object`, entered in the table; a null id when ids or memory ran out.
OxDbObjectId registerObjectId(OxDbObject* object);
/// Takes `id` out of the table; it stays unknown from now on. A null id is ignored.
void unregisterObjectId(OxDbObjectId id);
/// The live object with `id`, or null.
OxDbObject* lookupObjectId(OxDbObjectId id);

// --- List nodes (result_buffer.cpp) ---------------------------------------------------------

/// A new node with `code`, a zero value and no next node, from the ordinary allocator; null
/// when out of memory.
ResultBuffer* newResultNode(int code);
/// A copy of the `length` characters of `text` and its terminating zero, from the ordinary
/// allocator, as list nodes hold them; null when out of memory.
char* copyResultText(const char* text, std::size_t length);

struct OxDbObject::Impl {
    OxDbDatabase* database = nullptr;
    std::uint64_t handle = 0;
    /// The object's whole extended data in one block, or null for none (its layout is
    /// db_object.cpp's own).
    unsigned char* xdata = nullptr;
    OxDbObjectId id;
    std::int32_t readers = 0;
    std::int32_t opensForRead = 0;
    std::int32_t opensForWrite = 0;
    std::int32_t closes = 0;
    std::int32_t refusedOpens = 0;
    Orma::ErrorStatus openFailure = Orma::eOk;
    Orma::ErrorStatus closeFailure = Orma::eOk;
    bool copyFailure = false;  // extendedData fails as out of memory (a test control)
    bool erased = false;
    bool writer = false;

    bool isOpen() const { return writer || readers > 0; }
    /// Frees the stored extended data.
    void clearExtendedData();

    /// The state of `object`.
    static Impl& of(const OxDbObject& object) { return *object.m; }
};
// Every object of a drawing has one: kept to one allocation size class of the C allocator.
static_assert(sizeof(OxDbObject::Impl) <= 64, "an object's state stays small");

struct OxDbDatabase::Impl {
    std::vector<OxDbObject*> objects;             // in the order they were added
    std::vector<OxDbRegAppTableRecord*> applications;  // in the order they were registered
    // The same records by name, so that a lookup costs the same for one name or millions. The
    // keys view the records' own names, which live as long as the records and never change.
    std::unordered_map<std::string_view, OxDbRegAppTableRecord*> applicationsByName;
    std::unordered_map<std::uint64_t, OxDbObjectId> handles;
    std::uint64_t nextHandle = 1;        // above every handle taken; 0 once the largest is taken
    std::uint64_t lowestFreeHandle = 1;  // where freeHandle() searches on once nextHandle is 0
    std::int32_t openObjects = 0;

    /// The handle addObject gives an object added without one: the next above every handle
    /// taken, or once the largest handle is taken, the lowest that is free.
    std::uint64_t freeHandle();
    /// Takes `object` into the database under a new id (handle 0: none, for records that are
    /// no drawing objects). The caller has checked the handle.
    Orma::ErrorStatus adopt(OxDbObject* object, OxDbDatabase* self, std::uint64_t handle);
    /// The record of a registered application, or null.
    OxDbRegAppTableRecord* findApplication(const char* name) const;
    /// Makes and registers the record of `name` (not registered yet); null when out of memory.
    OxDbRegAppTableRecord* registerApplication(const char* name, OxDbDatabase* self);

    /// The state of `database`.
    static Impl& of(const OxDbDatabase& database) { return *database.m; }
};
