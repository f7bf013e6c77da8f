#include "host/rx_dictionary.h"

#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "internal.h"

struct OxRxDictionary::Impl {
    // Ordered, so that keyAt walks keys ascending. The comparison takes texts as they come, so
    // that a look-up or removal makes no string of its key and needs no memory.
    using Entries = std::map<std::string, OxRxObject*, std::less<>>;
    Entries entries;
};

OxRxDictionary::OxRxDictionary() : m(new Impl) {}

OxRxDictionary::~OxRxDictionary() {
    // Taken out first, so that an object whose destructor looks the dictionary up finds its
    // entry gone rather than half deleted.
    Impl::Entries entries;
    entries.swap(m->entries);
    for (auto& entry : entries) delete entry.second;
    delete m;
}

OxRxClass* OxRxDictionary::isA() const { return desc(); }

OxRxClass* OxRxDictionary::desc() {
    static OxRxClass* const cls = hostClass("OxRxDictionary");
    return cls;
}

OxRxObject* OxRxDictionary::lookup(const char* key) const {
    if (key == nullptr) return nullptr;
    const auto it = m->entries.find(key);
    return it != m->entries.end() ? it->second : nullptr;
}

OxRxObject* OxRxDictionary::atPut(const char* key, OxRxObject* object) {
    if (key == nullptr || object == nullptr) return nullptr;
    OxRxObject*& slot = m->entries[key];
    OxRxObject* displaced = slot;
    slot = object;
    // Filing the same object again displaces nothing the caller could delete.
    return displaced == object ? nullptr : displaced;
}

OxRxObject* OxRxDictionary::remove(const char* key) {
    if (key == nullptr) return nullptr;
    const auto it = m->entries.find(key);
    if (it == m->entries.end()) return nullptr;
    OxRxObject* removed = it->second;
    m->entries.erase(it);
    return removed;
}

std::int32_t OxRxDictionary::numEntries() const { return static_cast<std::int32_t>(m->entries.size()); }

const char* OxRxDictionary::keyAt(std::int32_t index) const {
    if (index < 0 || index >= numEntries()) return nullptr;
    return std::next(m->entries.begin(), index)->first.c_str();
}
