// Inside the bridge: between this ABI's objects and the host's own, which live behind the C
// interface of host_c/.
//
// Every host object this side sees is seen through one view: a HostObjectFace for a runtime
// object (whose six virtual operations forward to the host object), an OxDbDatabase or OxHeap of
// this side whose `m` holds the host's. Objects this side makes of host classes with public
// constructors (dictionaries, services, heaps, databases) are paired with a twin the host makes.
// Objects of this side's own classes (a module's protocol extension) reach the host as foreign
// objects. The host keeps every pair; views live as long as the process, since the host frees
// its objects without telling this side.
#pragma once

#include "host_c/oxhost_c.h"
#include "host/database.h"
#include "host/runtime.h"

// This side's inside of a database: the host's database, which `m` points at.
struct OxDbDatabase::Impl {
    static OxcDatabase* hostOf(const OxDbDatabase* database) { return reinterpret_cast<OxcDatabase*>(database->m); }
};

namespace bridge {

/// The host object `object` stands for: the one its view or twin is paired with, else the
/// foreign object that shows this side's own object to the host. Null for null.
OxcObject* hostObject(const OxRxObject* object);
/// The host database object behind `object`, which must be a view: a database object of this
/// side's own making has no host twin, and reaching the host with one stops the program.
OxcObject* hostDbObject(const OxDbObject* object);
/// The view of the host object `host`, made on first use; this side's own object when `host` is
/// a foreign object. Null for null.
OxRxObject* viewOf(OxcObject* host);
template <class T>
T* viewAs(OxcObject* host) {
    return static_cast<T*>(viewOf(host));
}

/// The view of the host database `host`: the OxDbDatabase this side made for it, or one made
/// now. Null for null.
OxDbDatabase* viewOf(OxcDatabase* host);
/// The same for heaps.
OxHeap* viewOf(OxcHeap* host);

/// The host's class of the host class named `name` (its desc()), as a view.
OxRxClass* hostClassView(const char* name);

/// Points the host's foreign objects at this side's objects. Called once, at the bridge's
/// attach.
void connectForeignObjects();

/// The host database a view of one holds (in its `m`).
inline OxcDatabase* hostOf(const OxDbDatabase* database) {
    return database != nullptr ? OxDbDatabase::Impl::hostOf(database) : nullptr;
}

/// For the constructors of OxDbDatabase and OxHeap: the host object a view being made on this
/// thread is to hold, or null when the constructor is an ordinary one that makes its own twin.
void* takeAdoptedHost();

}  // namespace bridge
