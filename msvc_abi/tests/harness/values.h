// What the harness's cases compare, with no C++ runtime: host lists made from case rows, and a
// list's items or a collection's hyperlinks against rows, printed in full when they differ.
// Threads: one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checks.h"
#include "host/result_buffer.h"
#include "hyperlink/collection.h"
#include "testing/cases/rows.h"

/// Appends printf-style text to a fixed buffer, cutting what does not fit.
class Text {
public:
    Text() { mText[0] = '\0'; }
    template <typename... Arguments>
    void add(const char* format, Arguments... arguments);
    /// `text` in quotes after `separator`, its control characters escaped.
    void addQuoted(const char* separator, const char* text);
    const char* text() const { return mText; }

private:
    char mText[1024];
    std::size_t mUsed = 0;
};

/// Whether two texts are the same, a null one counting as empty.
bool sameText(const char* a, const char* b);

/// A new host list of the `count` rows, in order, owned by the caller; null for none.
ResultBuffer* buildList(const cases::ItemRow* rows, std::size_t count);
inline ResultBuffer* buildList(cases::ItemRows rows) { return buildList(rows.begin(), rows.size()); }

/// Whether the items from `first` to the end of its list are exactly the `count` rows of `due`.
bool expectItems(Checks& checks, const ResultBuffer* first, const cases::ItemRow* due, std::size_t count,
                 const char* what);

/// Whether the lists from `got` and from `due` to their ends hold the same items, in order
/// (null is the empty list).
bool sameList(const ResultBuffer* got, const ResultBuffer* due);
bool expectSameList(Checks& checks, const ResultBuffer* got, const ResultBuffer* due, const char* what);

/// Whether `collection` holds exactly the `count` rows of `due`, in order.
bool expectLinks(Checks& checks, const OxDbHyperlinkCollection* collection, const cases::LinkRow* due,
                 std::size_t count, const char* what);
inline bool expectLinks(Checks& checks, const OxDbHyperlinkCollection* collection, cases::LinkRows due,
                        const char* what) {
    return expectLinks(checks, collection, due.begin(), due.size(), what);
}

/// The rows of `first` and then of `then`, the latter's levels replaced by `level`, into `out`
/// (room for `room` rows); the count.
std::size_t joinedAtLevel(cases::LinkRows first, cases::LinkRows then, std::int32_t level, cases::LinkRow* out,
                          std::size_t room);

template <typename... Arguments>
void Text::add(const char* format, Arguments... arguments) {
    if (mUsed + 1 >= sizeof mText) return;
    const int written = std::snprintf(mText + mUsed, sizeof mText - mUsed, format, arguments...);
    if (written <= 0) return;
    const std::size_t room = sizeof mText - mUsed - 1;
    mUsed += static_cast<std::size_t>(written) < room ? static_cast<std::size_t>(written) : room;
}
