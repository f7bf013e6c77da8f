#include "views.h"

#include <new>

#include "msvc_abi/oxhost_msvc.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace bridge {
namespace {

// The view of a host runtime object: every virtual operation is the host object's own.
class HostObjectFace final : public OxRxObject {
public:
    explicit HostObjectFace(OxcObject* host) : mHost(host) {}
    // Deleting a view deletes what it shows (a service taken out of its dictionary, say).
    ~HostObjectFace() override {
        if (mHost == nullptr) return;
        oxcForgetView(this);
        oxcObjectDelete(mHost);
    }

    /// Lets go of the host object: deleting the view then leaves it alone.
    void release() { mHost = nullptr; }

    OxRxClass* isA() const override { return viewAs<OxRxClass>(oxcObjectIsA(mHost)); }
    OxRxObject* clone() const override { return viewOf(oxcObjectClone(mHost)); }
    Orma::ErrorStatus copyFrom(const OxRxObject* other) override {
        return static_cast<Orma::ErrorStatus>(oxcObjectCopyFrom(mHost, hostObject(other)));
    }
    bool isEqualTo(const OxRxObject* other) const override {
        return oxcObjectIsEqualTo(mHost, hostObject(other));
    }
    OxRx::Ordering comparedTo(const OxRxObject* other) const override {
        return static_cast<OxRx::Ordering>(oxcObjectComparedTo(mHost, hostObject(other)));
    }

private:
    OxcObject* mHost;
};

// How the host reaches this side's objects through their foreign objects.
const OxRxObject* own(const void* object) { return static_cast<const OxRxObject*>(object); }
OxRxObject* own(void* object) { return static_cast<OxRxObject*>(object); }

const OxcForeignCalls kForeignCalls = {
    [](const void* object) { return hostObject(own(object)->isA()); },
    [](const void* object) { return hostObject(own(object)->clone()); },
    [](void* object, const OxcObject* other) {
        return static_cast<OxcStatus>(own(object)->copyFrom(viewOf(const_cast<OxcObject*>(other))));
    },
    [](const void* object, const OxcObject* other) {
        return own(object)->isEqualTo(viewOf(const_cast<OxcObject*>(other)));
    },
    [](const void* object, const OxcObject* other) {
        return static_cast<int>(own(object)->comparedTo(viewOf(const_cast<OxcObject*>(other))));
    },
    [](void* object) { delete own(object); },
};

// Views are made under one lock, so that two threads never make two views of one host object.
CRITICAL_SECTION viewLock;

class ViewLock {
public:
    ViewLock() { EnterCriticalSection(&viewLock); }
    ~ViewLock() { LeaveCriticalSection(&viewLock); }
    ViewLock(const ViewLock&) = delete;
    ViewLock& operator=(const ViewLock&) = delete;
};

// Views of databases and heaps are made with their classes' constructors, which take the host
// object from here when the thread that set it is theirs. Set and cleared under the view lock;
// the thread is read by every such constructor, so it is read and written whole (volatile).
void* adoptedHost = nullptr;
volatile DWORD adoptingThread = 0;

template <class View, class Make>
View* adoptView(void* host, OxcPairKind kind, Make make) {
    if (host == nullptr) return nullptr;
    if (void* known = oxcViewOf(host, kind)) return static_cast<View*>(known);
    const ViewLock lock;
    if (void* known = oxcViewOf(host, kind)) return static_cast<View*>(known);
    adoptedHost = host;
    adoptingThread = GetCurrentThreadId();
    View* const view = make();
    adoptingThread = 0;
    adoptedHost = nullptr;
    // A view that could not be paired still shows its host object; the next one asked for is
    // made afresh.
    if (view != nullptr) oxcPair(host, view, kind);
    return view;
}

}  // namespace

OxcObject* hostObject(const OxRxObject* object) {
    if (object == nullptr) return nullptr;
    if (void* host = oxcHostOf(object)) return static_cast<OxcObject*>(host);
    return oxcForeignObjectOf(const_cast<OxRxObject*>(object));
}

OxcObject* hostDbObject(const OxDbObject* object) {
    if (object == nullptr) return nullptr;
    if (void* host = oxcHostOf(object)) return static_cast<OxcObject*>(host);
    oxcAbort("a database object made outside the host was handed to the host; its objects come "
             "from the host (OxRxClass::create, oxdbOpenOxDbObject)");
}

OxRxObject* viewOf(OxcObject* host) {
    if (host == nullptr) return nullptr;
    if (void* known = oxcViewOf(host, kOxcObjectPair)) return static_cast<OxRxObject*>(known);
    const ViewLock lock;
    if (void* known = oxcViewOf(host, kOxcObjectPair)) return static_cast<OxRxObject*>(known);
    auto* face = new (std::nothrow) HostObjectFace(host);
    if (face == nullptr) return nullptr;
    if (!oxcPair(host, face, kOxcObjectPair)) {
        face->release();  // unpaired, it must not take the host object with it
        delete face;
        return nullptr;
    }
    return face;
}

OxDbDatabase* viewOf(OxcDatabase* host) {
    return adoptView<OxDbDatabase>(host, kOxcDatabasePair, [] { return new (std::nothrow) OxDbDatabase; });
}

OxHeap* viewOf(OxcHeap* host) {
    return adoptView<OxHeap>(host, kOxcHeapPair, [] { return new (std::nothrow) OxHeap(nullptr); });
}

void* takeAdoptedHost() {
    if (adoptingThread != GetCurrentThreadId() || adoptedHost == nullptr) return nullptr;
    void* const host = adoptedHost;
    adoptedHost = nullptr;
    return host;
}

OxRxClass* hostClassView(const char* name) { return viewAs<OxRxClass>(oxcHostClassDesc(name)); }

void connectForeignObjects() {
    InitializeCriticalSection(&viewLock);
    oxcSetForeignCalls(&kForeignCalls);
}

}  // namespace bridge

void* oxmsViewOf(OxcObject* host) { return bridge::viewOf(host); }

OxcObject* oxmsHostObjectOf(const void* object) {
    return bridge::hostObject(static_cast<const OxRxObject*>(object));
}
