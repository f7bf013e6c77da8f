// OxRxClass: a runtime class descriptor. Classes are named, form a single-inheritance tree,
// live in the "ClassDictionary" of the system registry, and carry protocol extensions:
// objects attached under an extension class, found by every object of the class and of its
// descendants.
//
// Threads: the class system belongs to the host's main thread. Class creation, deletion and
// attachment must not overlap with each other or with look-ups.
#pragma once

#include <cstdint>

#include "host/export.h"
#include "host/rx_object.h"

using OxRxPseudoConstructor = OxRxObject* (*)();

class OXHOST_API OxRxClass : public OxRxObject {
public:
    ~OxRxClass() override;
    OxRxClass* isA() const override;
    static OxRxClass* desc();

    /// The class name, valid while the class lives.
    const char* name() const;
    /// The parent class, or null for the root class and for a class whose parent has not been
    /// linked yet (see oxrxBuildClassHierarchy).
    OxRxClass* myParent() const;
    /// True when this is `other` or descends from it. False for a null `other`.
    bool isDerivedFrom(const OxRxClass* other) const;

    /// Attaches `extension` under `extensionClass`. The class does not own the object.
    /// Returns the object it displaces (null when none); that object is the caller's again.
    /// A null `extension` detaches, as removeExtension does; a null `extensionClass` does
    /// nothing. When memory runs out nothing is attached (queryX finds no such extension) and
    /// null is returned; nothing is thrown.
    OxRxObject* addExtension(OxRxClass* extensionClass, OxRxObject* extension);
    /// Detaches and returns the object attached under `extensionClass` on this very class,
    /// or null.
    OxRxObject* removeExtension(OxRxClass* extensionClass);
    /// The object attached under `extensionClass` to this class or its nearest ancestor.
    OxRxObject* queryX(const OxRxClass* extensionClass) const;
    /// The object attached under `extensionClass` to this class itself, not its ancestors.
    OxRxObject* getX(const OxRxClass* extensionClass) const;
    /// How many objects are attached to this class itself, under any extension class.
    std::int32_t numExtensions() const;

    /// A new object from the class's constructor, or null when it has none or memory ran out.
    OxRxObject* create() const;
    /// Whether the class has a constructor, so that a null from create() means memory ran out.
    bool canCreate() const;
    int proxyFlags() const;
    /// The two descriptive texts given at creation; empty when none was given.
    const char* dxfName() const;
    const char* appName() const;

    struct Impl;

private:
    explicit OxRxClass(Impl* impl);
    Impl* m;
    friend struct OxRxClassAccess;
};

/// Creates a class named `className` below the class named `parentClassName` and files it
/// in the class dictionary. When the parent is not registered yet the class is linked by a
/// later oxrxBuildClassHierarchy; a null or empty parent name makes a second root. Returns
/// null, and registers nothing, when the name is null, empty or already taken.
OXHOST_API OxRxClass* newOxRxClass(const char* className, const char* parentClassName,
                                   int proxyFlags, OxRxPseudoConstructor constructor,
                                   const char* dxfName, const char* appName);
/// Links every class whose parent was missing at creation (or was deleted since) to its
/// parent, where that parent is registered now. A link that would close a loop is not made.
OXHOST_API void oxrxBuildClassHierarchy();
/// Unregisters and deletes a class. Extensions filed under it on any class are detached, and
/// classes below it lose their parent link until a class of that name is registered again and
/// oxrxBuildClassHierarchy runs. Null and the host's built-in classes are ignored.
OXHOST_API void deleteOxRxClass(OxRxClass* cls);
