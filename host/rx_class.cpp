#include "host/rx_class.h"

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "internal.h"
#include "host/rx_dictionary.h"

struct OxRxClass::Impl {
    std::string name;
    std::string parentName;  // kept while unlinked, so the link can be made later
    std::string dxfName;
    std::string appName;
    OxRxClass* parent = nullptr;
    OxRxPseudoConstructor constructor = nullptr;
    int proxyFlags = 0;
    bool builtIn = false;
    // Extension objects attached to this very class, by extension class. Not owned.
    std::vector<std::pair<const OxRxClass*, OxRxObject*>> extensions;

    // An empty parentName marks a root, whose null parent is final; a null parent beside a name is
    // a link still to be made.
    bool awaitsParent() const { return parent == nullptr && !parentName.empty(); }
};

namespace {

// The static_cast checks nothing itself, so the object's runtime class must first prove to be
// OxRxClass or a descendant of it.
OxRxClass* asClass(OxRxObject* object) {
    if (object == nullptr) return nullptr;
    const OxRxClass* cls = object->isA();
    return cls != nullptr && cls->isDerivedFrom(OxRxClass::desc()) ? static_cast<OxRxClass*>(object)
                                                                   : nullptr;
}

// Calls `visit` with every class filed in the class dictionary, in key order. Walks the
// dictionary in place and needs no memory, so that the calls modules make with it cannot run
// out of it; `visit` must not change the dictionary.
template <class Visit>
void forEachRegisteredClass(const OxRxDictionary* classes, Visit visit) {
    if (classes == nullptr) return;
    const std::int32_t count = classes->numEntries();
    for (std::int32_t i = 0; i < count; ++i) {
        if (OxRxClass* cls = asClass(classes->lookup(classes->keyAt(i)))) visit(cls);
    }
}

}  // namespace

OxRxClass::OxRxClass(Impl* impl) : m(impl) {}

// Only the list of extensions goes with the Impl; the attached objects belong to others.
OxRxClass::~OxRxClass() { delete m; }

OxRxClass* OxRxClass::isA() const { return desc(); }

OxRxClass* OxRxClass::desc() {
    static OxRxClass* const cls = hostClass("OxRxClass");
    return cls;
}

const char* OxRxClass::name() const { return m->name.c_str(); }

OxRxClass* OxRxClass::myParent() const { return m->parent; }

bool OxRxClass::isDerivedFrom(const OxRxClass* other) const {
    if (other == nullptr) return false;
    // The walk starts at the class itself, so a class counts as derived from itself.
    // oxrxBuildClassHierarchy relies on this to refuse a class that names itself as parent.
    for (const OxRxClass* cls = this; cls != nullptr; cls = cls->m->parent) {
        if (cls == other) return true;
    }
    return false;
}

OxRxObject* OxRxClass::addExtension(OxRxClass* extensionClass, OxRxObject* extension) {
    if (extensionClass == nullptr) return nullptr;
    if (extension == nullptr) return removeExtension(extensionClass);
    for (auto& entry : m->extensions) {
        if (entry.first == extensionClass) {
            OxRxObject* displaced = entry.second;
            entry.second = extension;
            return displaced == extension ? nullptr : displaced;
        }
    }
    // Modules call this while they load: nothing may be thrown back into them. When the entry
    // cannot be recorded, nothing is attached and queryX keeps finding no such extension.
    try {
        m->extensions.emplace_back(extensionClass, extension);
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

OxRxObject* OxRxClass::removeExtension(OxRxClass* extensionClass) {
    for (auto it = m->extensions.begin(); it != m->extensions.end(); ++it) {
        if (it->first == extensionClass) {
            OxRxObject* removed = it->second;
            m->extensions.erase(it);
            return removed;
        }
    }
    return nullptr;
}

OxRxObject* OxRxClass::queryX(const OxRxClass* extensionClass) const {
    if (extensionClass == nullptr) return nullptr;
    for (const OxRxClass* cls = this; cls != nullptr; cls = cls->m->parent) {
        // The nearest class wins: with extensions on both A and its child B, a query on B or on a
        // bare child of B finds the one on B.
        if (OxRxObject* extension = cls->getX(extensionClass)) return extension;
    }
    return nullptr;
}

OxRxObject* OxRxClass::getX(const OxRxClass* extensionClass) const {
    if (extensionClass == nullptr) return nullptr;
    for (const auto& entry : m->extensions) {
        if (entry.first == extensionClass) return entry.second;
    }
    return nullptr;
}

std::int32_t OxRxClass::numExtensions() const { return static_cast<std::int32_t>(m->extensions.size()); }

// The constructor is not inherited: a class without one yields null even when its parent has one.
OxRxObject* OxRxClass::create() const { return m->constructor != nullptr ? m->constructor() : nullptr; }

bool OxRxClass::canCreate() const { return m->constructor != nullptr; }

int OxRxClass::proxyFlags() const { return m->proxyFlags; }

const char* OxRxClass::dxfName() const { return m->dxfName.c_str(); }

const char* OxRxClass::appName() const { return m->appName.c_str(); }

OxRxClass* OxRxClassAccess::makeBuiltIn(const char* name, OxRxClass* parent,
                                        OxRxPseudoConstructor constructor) {
    auto* impl = new OxRxClass::Impl;
    impl->name = name;
    impl->parent = parent;
    if (parent != nullptr) impl->parentName = parent->name();
    impl->constructor = constructor;
    // This flag makes deleteOxRxClass ignore the class.
    impl->builtIn = true;
    return construct(impl);
}

OxRxClass* OxRxClassAccess::construct(OxRxClass::Impl* impl) { return new OxRxClass(impl); }

OxRxClass::Impl* OxRxClassAccess::impl(const OxRxClass* cls) { return cls->m; }

OxRxClass* newOxRxClass(const char* className, const char* parentClassName, int proxyFlags,
                        OxRxPseudoConstructor constructor, const char* dxfName,
                        const char* appName) {
    if (className == nullptr || *className == '\0') return nullptr;
    OxRxDictionary* classes = hostDictionary("ClassDictionary");
    // A taken name is refused before anything is built, because atPut would displace the filed
    // class while children may still point to it.
    if (classes == nullptr || classes->lookup(className) != nullptr) return nullptr;

    // Modules call this; running out of memory is a null result, never an exception.
    try {
        auto impl = std::make_unique<OxRxClass::Impl>();
        impl->name = className;
        if (parentClassName != nullptr) impl->parentName = parentClassName;
        // The look-up comes before the new class is filed, so a class naming itself finds no
        // parent here. An empty parentName also covers a null parentClassName.
        impl->parent = impl->parentName.empty() ? nullptr : asClass(classes->lookup(parentClassName));
        impl->constructor = constructor;
        impl->proxyFlags = proxyFlags;
        if (dxfName != nullptr) impl->dxfName = dxfName;
        if (appName != nullptr) impl->appName = appName;
        // Ownership moves in steps so that a bad_alloc leaks nothing: impl is let go only once the
        // descriptor holds it, and cls only once atPut has filed it.
        std::unique_ptr<OxRxClass> cls(OxRxClassAccess::construct(impl.get()));
        impl.release();
        classes->atPut(className, cls.get());
        return cls.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void oxrxBuildClassHierarchy() {
    OxRxDictionary* classes = hostDictionary("ClassDictionary");
    forEachRegisteredClass(classes, [classes](OxRxClass* cls) {
        OxRxClass::Impl* impl = OxRxClassAccess::impl(cls);
        if (!impl->awaitsParent()) return;
        OxRxClass* parent = asClass(classes->lookup(impl->parentName.c_str()));
        // A parent that descends from the class itself would close a loop; it stays unlinked.
        if (parent != nullptr && !parent->isDerivedFrom(cls)) impl->parent = parent;
    });
}

void deleteOxRxClass(OxRxClass* cls) {
    if (cls == nullptr || OxRxClassAccess::impl(cls)->builtIn) return;
    OxRxDictionary* classes = hostDictionary("ClassDictionary");
    if (classes != nullptr && classes->lookup(cls->name()) == cls) classes->remove(cls->name());
    forEachRegisteredClass(classes, [cls](OxRxClass* other) {
        other->removeExtension(cls);
        OxRxClass::Impl* impl = OxRxClassAccess::impl(other);
        if (impl->parent == cls) impl->parent = nullptr;  // its parentName stays, for a relink
    });
    delete cls;
}
