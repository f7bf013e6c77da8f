// What the count and test operations keep of a read: the number of hyperlinks it gathered.
#pragma once

#include <cstdint>

#include "hyperlink/collection.h"

/// The count of `collection`, which is deleted; 0 when there is none (a read that could not
/// create its collection). Takes ownership.
inline std::int32_t takeCount(OxDbHyperlinkCollection* collection) {
    if (collection == nullptr) return 0;
    const std::int32_t count = collection->count();
    delete collection;
    return count;
}
