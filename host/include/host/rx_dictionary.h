// OxRxDictionary: a runtime object that maps text keys to runtime objects. The system
// registry and its "ClassDictionary" and "ServiceDictionary" are dictionaries.
//
// Ownership: a dictionary owns the objects filed in it and deletes those still filed when it
// is deleted. remove and atPut hand displaced objects back to the caller.
// Threads: used on the host's main thread only.
#pragma once

#include <cstdint>

#include "host/export.h"
#include "host/rx_object.h"

class OXHOST_API OxRxDictionary : public OxRxObject {
public:
    OxRxDictionary();
    ~OxRxDictionary() override;
    OxRxClass* isA() const override;
    static OxRxClass* desc();

    /// The object under `key`, borrowed; null when absent or when `key` is null.
    OxRxObject* lookup(const char* key) const;
    /// Files `object` under `key`; returns the object it displaces, which the caller now owns.
    /// A null key or object files nothing and returns null.
    OxRxObject* atPut(const char* key, OxRxObject* object);
    /// Takes out and returns the object under `key`; the caller owns it. Null when absent.
    OxRxObject* remove(const char* key);
    std::int32_t numEntries() const;
    /// The key at `index` in ascending key order (0 to numEntries() - 1), or null. Valid until
    /// the dictionary next changes.
    const char* keyAt(std::int32_t index) const;

    struct Impl;

private:
    Impl* m;
};

/// The root dictionary of the host. It holds "ClassDictionary" and "ServiceDictionary"
/// (both OxRxDictionary) and "DynamicLinker" (the OxRxDynamicLinker).
OXHOST_API OxRxDictionary* oxrxSysRegistry();
