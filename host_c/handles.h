// Between the C interface's opaque handles and the host's own objects. A handle is the host
// object's own address: an OxcObject is an OxRxObject (the root of every runtime class, so no
// base-class adjustment is ever due), an OxcDatabase an OxDbDatabase, an OxcHeap an OxHeap.
#pragma once

#include "host_c/oxhost_c.h"
#include "host/database.h"
#include "host/runtime.h"

namespace oxc {

inline OxRxObject* object(const OxcObject* handle) {
    return reinterpret_cast<OxRxObject*>(const_cast<OxcObject*>(handle));
}
/// The handle as the host class T, which the caller promises the object is.
template <class T>
T* as(const OxcObject* handle) {
    return static_cast<T*>(object(handle));
}
inline OxcObject* handle(const OxRxObject* object) {
    return reinterpret_cast<OxcObject*>(const_cast<OxRxObject*>(object));
}

inline OxDbDatabase* database(const OxcDatabase* handle) {
    return reinterpret_cast<OxDbDatabase*>(const_cast<OxcDatabase*>(handle));
}
inline OxcDatabase* handle(const OxDbDatabase* database) {
    return reinterpret_cast<OxcDatabase*>(const_cast<OxDbDatabase*>(database));
}

inline OxHeap* heap(const OxcHeap* handle) { return reinterpret_cast<OxHeap*>(const_cast<OxcHeap*>(handle)); }
inline OxcHeap* handle(const OxHeap* heap) { return reinterpret_cast<OxcHeap*>(const_cast<OxHeap*>(heap)); }

inline ResultBuffer* list(const OxcResultBuffer* handle) {
    return reinterpret_cast<ResultBuffer*>(const_cast<OxcResultBuffer*>(handle));
}
inline OxcResultBuffer* handle(const ResultBuffer* list) {
    return reinterpret_cast<OxcResultBuffer*>(const_cast<ResultBuffer*>(list));
}

}  // namespace oxc
