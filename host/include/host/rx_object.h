// OxRxObject: the root of the host's runtime class system. Every object that the runtime
// registers, looks up or attaches as a protocol extension derives from it.
//
// The order of the virtual operations is part of the host's interface and never changes:
// destructor, isA, clone, copyFrom, isEqualTo, comparedTo. Subclasses may override isA;
// the defaults of the other four are meant to be kept.
#pragma once

#include "host/export.h"
#include "host/status.h"

class OxRxClass;

namespace OxRx {
enum Ordering { kLessThan = -1, kEqual = 0, kGreaterThan = 1, kNotOrderable = 2 };
}

class OXHOST_API OxRxObject {
public:
    OxRxObject() = default;
    OxRxObject(const OxRxObject&) = delete;
    OxRxObject& operator=(const OxRxObject&) = delete;
    virtual ~OxRxObject();

    /// The object's runtime class; the root class for a plain OxRxObject.
    virtual OxRxClass* isA() const;
    /// A new copy owned by the caller, or null when the class cannot be copied (the default).
    virtual OxRxObject* clone() const;
    /// Copies the state of another object; the default copies nothing and returns eNotApplicable.
    virtual Orma::ErrorStatus copyFrom(const OxRxObject* other);
    /// The default compares identity.
    virtual bool isEqualTo(const OxRxObject* other) const;
    /// The default has no order: kNotOrderable.
    virtual OxRx::Ordering comparedTo(const OxRxObject* other) const;

    /// The runtime class "OxRxObject".
    static OxRxClass* desc();

    /// The protocol-extension object attached under extensionClass to this object's class or
    /// the nearest base class that carries one; null when there is none. Borrowed.
    OxRxObject* queryX(const OxRxClass* extensionClass) const;
};
