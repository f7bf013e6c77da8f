#include "host/rx_object.h"

#include "internal.h"
#include "host/rx_class.h"

OxRxObject::~OxRxObject() = default;

OxRxClass* OxRxObject::isA() const { return desc(); }

OxRxObject* OxRxObject::clone() const { return nullptr; }

Orma::ErrorStatus OxRxObject::copyFrom(const OxRxObject*) { return Orma::eNotApplicable; }

bool OxRxObject::isEqualTo(const OxRxObject* other) const { return other == this; }

OxRx::Ordering OxRxObject::comparedTo(const OxRxObject*) const { return OxRx::kNotOrderable; }

OxRxClass* OxRxObject::desc() {
    static OxRxClass* const cls = hostClass("OxRxObject");
    return cls;
}

OxRxObject* OxRxObject::queryX(const OxRxClass* extensionClass) const {
    // isA is virtual, so the search starts at the class an override reports; a null class means no
    // extensions.
    const OxRxClass* cls = isA();
    return cls != nullptr ? cls->queryX(extensionClass) : nullptr;
}
