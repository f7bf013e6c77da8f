// OxDbObjectId: the id of a database object, copied by value. Ids are unique within the host
// process and never reused, so the id of an object that is gone stays unknown for good.
// A cleared (default) id is null. Plain value: copied and moved bit for bit.
#pragma once

#include <cstdint>
#include <type_traits>

class OxDbObjectId {
public:
    constexpr OxDbObjectId() = default;
    constexpr explicit OxDbObjectId(std::uint32_t value) : mValue(value) {}

    constexpr bool isNull() const { return mValue == 0; }
    void setNull() { mValue = 0; }
    constexpr std::uint32_t value() const { return mValue; }

    friend constexpr bool operator==(OxDbObjectId a, OxDbObjectId b) { return a.mValue == b.mValue; }
    friend constexpr bool operator!=(OxDbObjectId a, OxDbObjectId b) { return a.mValue != b.mValue; }
    friend constexpr bool operator<(OxDbObjectId a, OxDbObjectId b) { return a.mValue < b.mValue; }

private:
    std::uint32_t mValue = 0;
};

static_assert(sizeof(OxDbObjectId) == 4, "an object id is 32 bits wide");
static_assert(std::is_trivially_copyable<OxDbObjectId>::value, "ids are moved bit for bit");
