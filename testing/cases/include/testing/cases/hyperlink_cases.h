// The hyperlink's, the collection's and the growable array's cases, on the module's code: the
// text fields, the nesting level, copies that cannot take every text, the display text and
// which block it shares; the collection's add and remove operations and indexes out of range;
// the array's growth. The GoogleTest suites and the build in Microsoft's C++ ABI run the same
// rows.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink.h"
#include "testing/cases/rows.h"

namespace cases {

// --- The hyperlink -------------------------------------------------------------------------------

/// One text field, reached through the interface as callers reach it.
struct TextField {
    const char* name;
    void (OxDbHyperlink::*set)(const char*);
    const char* (OxDbHyperlink::*get)() const;
};

inline const TextField kTextFields[] = {
    {"name", &OxDbHyperlink::setName, &OxDbHyperlink::name},
    {"description", &OxDbHyperlink::setDescription, &OxDbHyperlink::description},
    {"subLocation", &OxDbHyperlink::setSubLocation, &OxDbHyperlink::subLocation},
};

/// A nesting level and whether a hyperlink at it is outermost.
struct NestingLevelCase {
    std::int32_t level;
    bool outermost;
};

inline const NestingLevelCase kNestingLevelCases[] = {{-1, false}, {0, true}, {3, false}, {INT32_MIN, false}};

/// A copy of {"X", "Y", "Z", 2} (assignFrom) and the same texts given (assignTexts) with skHeap's
/// `failAt`th allocation failed (0: none): whether they report every text copied.
struct CopyFailureCase {
    const char* name;
    std::int64_t failAt;
    bool copied;
};

inline const CopyFailureCase kCopyFailureCases[] = {
    {"nothing_fails", 0, true},
    {"the_name", 1, false},
    {"the_description", 2, false},
    {"the_sub_location", 3, false},
};

/// Which field's block the display text shares.
enum class Shares { kNothing, kName, kDescription, kSubLocation };

/// A hyperlink's three texts, its display text, and the block the display text then shares.
struct DisplayCase {
    const char* name;
    const char* linkName;
    const char* description;
    const char* subLocation;
    const char* display;
    Shares shares;
};

inline const DisplayCase kDisplayCases[] = {
    {"DescriptionNameSubLocation", "N", "D", "S", "D", Shares::kDescription},
    {"DescriptionOnly", "", "D", "", "D", Shares::kDescription},
    {"NameAndSubLocation", "N", "", "S", "N - S", Shares::kNothing},
    {"SubLocationOnly", "", "", "S", "S", Shares::kSubLocation},
    {"NameOnly", "N", "", "", "N", Shares::kName},
    {"AllEmpty", "", "", "", "", Shares::kNothing},
    {"BlankDescriptionIsNotEmpty", "N", " ", "S", " ", Shares::kDescription},
    {"LongNameAndSubLocation", "http://example.org/a/long/path.html", "", "section 12",
     "http://example.org/a/long/path.html - section 12", Shares::kNothing},
};

// --- The collection ------------------------------------------------------------------------------

/// Names of hyperlinks, in order.
using NameRows = std::initializer_list<const char*>;

/// An add operation on the collection A, B, and the names after it.
struct CollectionAddCase {
    const char* name;
    void (*add)(OxDbHyperlinkCollection& collection);
    NameRows expected;
};

inline const CollectionAddCase kCollectionAddCases[] = {
    {"AddHead", [](OxDbHyperlinkCollection& c) { c.addHead("new", "", ""); }, {"new", "A", "B"}},
    {"AddTail", [](OxDbHyperlinkCollection& c) { c.addTail("new", "", ""); }, {"A", "B", "new"}},
    {"AddAt0", [](OxDbHyperlinkCollection& c) { c.addAt(0, "new", "", ""); }, {"new", "A", "B"}},
    {"AddAt1", [](OxDbHyperlinkCollection& c) { c.addAt(1, "new", "", ""); }, {"A", "new", "B"}},
    {"AddAt2Appends", [](OxDbHyperlinkCollection& c) { c.addAt(2, "new", "", ""); }, {"A", "B", "new"}},
};

/// A remove operation on the collection A, B, D: the names left, and those deleted in order.
struct CollectionRemoveCase {
    const char* name;
    void (*remove)(OxDbHyperlinkCollection& collection);
    NameRows left;
    NameRows deleted;
};

inline const CollectionRemoveCase kCollectionRemoveCases[] = {
    {"RemoveHead", [](OxDbHyperlinkCollection& c) { c.removeHead(); }, {"B", "D"}, {"A"}},
    {"RemoveTail", [](OxDbHyperlinkCollection& c) { c.removeTail(); }, {"A", "B"}, {"D"}},
    {"RemoveAt0", [](OxDbHyperlinkCollection& c) { c.removeAt(0); }, {"B", "D"}, {"A"}},
    {"RemoveAt1", [](OxDbHyperlinkCollection& c) { c.removeAt(1); }, {"A", "D"}, {"B"}},
    {"RemoveAt2", [](OxDbHyperlinkCollection& c) { c.removeAt(2); }, {"A", "B"}, {"D"}},
    {"RemoveAll",
     [](OxDbHyperlinkCollection& c) {
         c.removeTail();
         c.removeHead();
         c.removeAt(0);
     },
     {},
     {"D", "A", "B"}},
};

/// A call with an index out of range on the collection A, B, D: it changes nothing, deletes
/// nothing and leaves no text block behind.
struct CollectionOutOfRangeCase {
    const char* name;
    void (*call)(OxDbHyperlinkCollectionImpl& collection);
};

inline const CollectionOutOfRangeCase kCollectionOutOfRangeCases[] = {
    {"AddAtMinus1", [](OxDbHyperlinkCollectionImpl& c) { c.addAt(-1, "n", "d", "s"); }},
    {"AddAtCountPlus1", [](OxDbHyperlinkCollectionImpl& c) { c.addAt(4, "n", "d", "s"); }},
    {"AddAtMinimum", [](OxDbHyperlinkCollectionImpl& c) { c.addAt(INT32_MIN, "n", "d", "s"); }},
    {"RemoveAtMinus1", [](OxDbHyperlinkCollectionImpl& c) { c.removeAt(-1); }},
    {"RemoveAtCount", [](OxDbHyperlinkCollectionImpl& c) { c.removeAt(3); }},
    {"RemoveAtMaximum", [](OxDbHyperlinkCollectionImpl& c) { c.removeAt(INT32_MAX); }},
};

/// Of the first kCollectionAdds addTail calls on a new collection, the ones (counted from 1)
/// that take or move its storage: it grows by eight places.
constexpr int kCollectionAdds = 17;
inline constexpr std::initializer_list<int> kCollectionGrowingAdds = {1, 9, 17};

// --- The growable array --------------------------------------------------------------------------

/// The capacity of an array growing by 8 after the append of element `index` (from 0).
struct ArrayCapacityRow {
    std::int32_t index;
    std::int32_t capacity;
};

constexpr std::int32_t kArrayAppends = 17;
inline constexpr std::initializer_list<ArrayCapacityRow> kArrayCapacities = {{0, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}};

/// Grow lengths below one, which grow by one.
inline constexpr std::initializer_list<std::int32_t> kArrayGrowLengthsBelowOne = {0, -5};

/// Element `from` of a full array of eight inserted at `to`: the element is a reference into
/// the storage that the growth moves away.
struct ArrayOwnElementCase {
    std::int32_t from;
    std::int32_t to;
};

inline const ArrayOwnElementCase kArrayOwnElementCases[] = {{0, 8}, {7, 0}, {3, 5}};

}  // namespace cases
