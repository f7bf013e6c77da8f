// The class test of the module.
#pragma once

class OxRxClass;
class OxRxObject;

/// True when `object`'s class is `cls` or descends from it, and also when the object has no
/// class descriptor (isA() null): such an object matches any class. `object` must not be null.
bool isKindOf(const OxRxObject* object, const OxRxClass* cls);
