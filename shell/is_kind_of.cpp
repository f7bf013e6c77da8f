#include "module/is_kind_of.h"

#include "host/rx_class.h"

bool isKindOf(const OxRxObject* object, const OxRxClass* cls) {
    const OxRxClass* own = object->isA();
    // An object without a class descriptor cannot be told apart, so it matches any class.
    if (own == nullptr) return true;
    return own->isDerivedFrom(cls);
}
