#include "host/object_id_array.h"

#include <cstddef>
#include <cstdlib>
#include <limits>

OxDbObjectIdArray::OxDbObjectIdArray(std::int32_t initialLength, std::int32_t grow)
    : growLength(grow < 1 ? 1 : grow) {
    if (initialLength <= 0) return;
    data = static_cast<OxDbObjectId*>(std::malloc(static_cast<std::size_t>(initialLength) * sizeof(OxDbObjectId)));
    if (data != nullptr) physicalLength = initialLength;
}

OxDbObjectIdArray::~OxDbObjectIdArray() {
    // Modules read the array in place: the fields sit where every array of the family has them.
    static_assert(offsetof(OxDbObjectIdArray, data) == 0, "layout: data first");
    static_assert(offsetof(OxDbObjectIdArray, physicalLength) == sizeof(OxDbObjectId*), "layout: physicalLength");
    static_assert(offsetof(OxDbObjectIdArray, logicalLength) == sizeof(OxDbObjectId*) + 4, "layout: logicalLength");
    static_assert(offsetof(OxDbObjectIdArray, growLength) == sizeof(OxDbObjectId*) + 8, "layout: growLength");
    std::free(data);
}

std::int32_t OxDbObjectIdArray::append(OxDbObjectId id) {
    if (logicalLength >= physicalLength) {
        if (logicalLength > std::numeric_limits<std::int32_t>::max() - growLength) return -1;
        const std::int32_t places = logicalLength + growLength;
        void* moved = std::realloc(data, static_cast<std::size_t>(places) * sizeof(OxDbObjectId));
        if (moved == nullptr) return -1;
        data = static_cast<OxDbObjectId*>(moved);
        physicalLength = places;
    }
    data[logicalLength] = id;
    return logicalLength++;
}
