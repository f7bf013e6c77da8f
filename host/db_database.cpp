// The database: ownership of objects, handles, registered applications, and opening by id.
#include "host/db_database.h"

#include <new>

#include "db_impl.h"

// Gives the object its id, database and handle and marks it closed. Registering the id is the one
// step that can fail and it comes first, so a failure leaves the object's fields as they were. The
// object is not listed here: a caller that then fails to list it must call disown().
Orma::ErrorStatus OxDbDatabase::Impl::adopt(OxDbObject* object, OxDbDatabase* self,
                                            std::uint64_t handle) {
    const OxDbObjectId id = registerObjectId(object);
    if (id.isNull()) return Orma::eOutOfMemory;
    OxDbObject::Impl& o = OxDbObject::Impl::of(*object);
    o.database = self;
    o.id = id;
    o.handle = handle;
    o.readers = 0;
    o.writer = false;
    return Orma::eOk;
}

/// Undoes adopt() for an object that could not be filed.
static void disown(OxDbObject* object) {
    OxDbObject::Impl& o = OxDbObject::Impl::of(*object);
    // Must run before setNull() below, which wipes the id it needs.
    unregisterObjectId(o.id);
    o.database = nullptr;
    o.id.setNull();
    o.handle = 0;
}

// Only proposes a handle and does not reserve it: addObject() moves nextHandle on once the object
// is filed, so a failed add uses none up.
std::uint64_t OxDbDatabase::Impl::freeHandle() {
    if (nextHandle != 0) return nextHandle;
    // Handles are never given back, so the search goes on from where the last one ended.
    while (handles.find(lowestFreeHandle) >= 0) ++lowestFreeHandle;
    return lowestFreeHandle;
}

OxDbRegAppTableRecord* OxDbDatabase::Impl::findApplication(const char* name) const {
    const auto found = applicationsByName.find(name);
    return found == applicationsByName.end() ? nullptr : found->second;
}

// Returns null on any failure, with the record deleted and nothing left listed.
OxDbRegAppTableRecord* OxDbDatabase::Impl::registerApplication(const char* name, OxDbDatabase* self) {
    OxDbRegAppTableRecord* record = nullptr;
    try {
        record = new OxDbRegAppTableRecord(name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Handle 0 means the record has none, and it is never entered in the handle table. If either
    // test fails no id is registered, so a plain delete is enough.
    if (!record->mName || adopt(record, self, 0) != Orma::eOk) {
        delete record;
        return nullptr;
    }
    // Undone in two stages: a failed map insert takes the record off the list and rethrows, and
    // the outer handler then gives back the id and deletes it. A failed push_back goes straight to
    // the outer handler, with nothing to pop.
    try {
        applications.push_back(record);
        try {
            applicationsByName.emplace(record->name(), record);
        } catch (const std::bad_alloc&) {
            applications.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        disown(record);
        delete record;
        return nullptr;
    }
    return record;
}

OxDbDatabase::OxDbDatabase() : m(new Impl) {}

OxDbDatabase::~OxDbDatabase() {
    // The id is unregistered while the object still exists, so it never leads to a deleted one.
    auto destroy = [](OxDbObject* object) {
        disown(object);
        delete object;
    };
    for (OxDbObject* object : m->objects) destroy(object);
    for (OxDbRegAppTableRecord* record : m->applications) destroy(record);
    delete m;
}

// On success the database owns the object and deletes it in its destructor. On failure the caller
// keeps it, and `id` is not written. Handle 0 asks for a free one.
Orma::ErrorStatus OxDbDatabase::addObject(OxDbObject* object, OxDbObjectId& id, std::uint64_t handle) {
    if (!object) return Orma::eInvalidInput;
    if (object->database()) return Orma::eAlreadyInDatabase;
    // A handle above every one taken is free without a look: drawings list their objects by
    // handle, counting up, so most are.
    const bool aboveAll = m->nextHandle != 0 && handle >= m->nextHandle;
    if (handle != 0 && !aboveAll && m->handles.find(handle) >= 0) return Orma::eDuplicateHandle;
    // With nextHandle at 10, handle 0 takes 10 and nextHandle becomes 11; handle 32 then makes it
    // 33. A later 20 is looked up, and if free is used without moving nextHandle.
    const std::uint64_t used = handle != 0 ? handle : m->freeHandle();
    const Orma::ErrorStatus status = m->adopt(object, this, used);
    if (status != Orma::eOk) return status;
    // Listed first, since the table finds the handles of the objects it holds in the list.
    try {
        m->objects.push_back(object);
    } catch (const std::bad_alloc&) {
        disown(object);
        return Orma::eOutOfMemory;
    }
    if (!m->handles.enterLast(used)) {
        m->objects.pop_back();
        disown(object);
        return Orma::eOutOfMemory;
    }
    // Past the largest handle, nextHandle wraps to 0 and freeHandle() searches instead.
    if (m->nextHandle != 0 && used >= m->nextHandle) m->nextHandle = used + 1;
    id = object->objectId();
    return Orma::eOk;
}

std::int32_t OxDbDatabase::numObjects() const { return static_cast<std::int32_t>(m->objects.size()); }

OxDbObjectId OxDbDatabase::objectIdAt(std::int32_t index) const {
    if (index < 0 || index >= numObjects()) return OxDbObjectId();
    return m->objects[index]->objectId();
}

OxDbObjectId OxDbDatabase::objectIdForHandle(std::uint64_t handle) const {
    const std::int64_t place = m->handles.find(handle);
    // The table's answer is an index into the object list, which holds because addObject() extends
    // both together and undoes the list when the table fails.
    return place < 0 ? OxDbObjectId() : m->objects[static_cast<std::size_t>(place)]->objectId();
}

bool OxDbDatabase::isApplicationRegistered(const char* name) const {
    return name && m->findApplication(name);
}

std::int32_t OxDbDatabase::numRegisteredApplications() const {
    return static_cast<std::int32_t>(m->applications.size());
}

const char* OxDbDatabase::registeredApplicationAt(std::int32_t index) const {
    if (index < 0 || index >= numRegisteredApplications()) return nullptr;
    return m->applications[index]->name();
}

OxDbObjectId OxDbDatabase::applicationRecordId(const char* name) const {
    const OxDbRegAppTableRecord* record = name ? m->findApplication(name) : nullptr;
    return record ? record->objectId() : OxDbObjectId();
}

std::int32_t OxDbDatabase::numOpenObjects() const { return m->openObjects; }

// `object` is null after every failure. Readers may share an object, while a writer excludes every
// other open: after two reads, a write gets eWasOpenForRead.
Orma::ErrorStatus oxdbOpenOxDbObject(OxDbObject*& object, OxDbObjectId id, OxDb::OpenMode mode,
                                     bool openErased) {
    object = nullptr;
    if (id.isNull()) return Orma::eNullObjectId;
    OxDbObject* found = lookupObjectId(id);
    if (!found) return Orma::eUnknownObjectId;
    OxDbObject::Impl& o = OxDbObject::Impl::of(*found);
    // Counts on the object itself, so a null or unknown id, which leads to no object, is counted
    // nowhere.
    auto refuse = [&o](Orma::ErrorStatus status) {
        ++o.refusedOpens;
        return status;
    };
    if (mode != OxDb::kForRead && mode != OxDb::kForWrite && mode != OxDb::kForNotify)
        return refuse(Orma::eInvalidInput);
    // An injected failure hides the erased and already-open answers below.
    if (o.openFailure != Orma::eOk) return refuse(o.openFailure);
    if (o.erased && !openErased) return refuse(Orma::eWasErased);
    if (o.writer) return refuse(Orma::eWasOpenForWrite);
    if (mode == OxDb::kForWrite && o.readers > 0) return refuse(Orma::eWasOpenForRead);

    // Tested before the counts change, so openObjects counts objects rather than opens: a second
    // reader adds nothing.
    if (!o.isOpen()) ++OxDbDatabase::Impl::of(*o.database).openObjects;
    if (mode == OxDb::kForWrite) {
        o.writer = true;
        ++o.opensForWrite;
    } else {
        ++o.readers;  // a notify open reads
        ++o.opensForRead;
    }
    object = found;
    return Orma::eOk;
}
