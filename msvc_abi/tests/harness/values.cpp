/*
 * Builds host lists from case rows and compares lists and collections with what a case expects.
 * The expect functions compare first and end in a passing check when both sides agree; on a
 * difference they walk both sides again from the start and print them into two Text buffers for
 * the failure message. The type code decides whether an item's text or its integer counts, and
 * building, comparing and printing all ask isText for it, so the three agree on which member of a
 * value is read.
 */
#include "values.h"

#include <cstdio>
#include <cstring>

#include "hyperlink/hyperlink.h"

namespace {

bool isText(std::int16_t code) { return OxXd::valueTypeOf(code) == OxXd::ValueType::kText; }

// Callers pass both members of a value without looking at the code; the one that the code does not
// select is ignored and may hold anything.
void describeItem(Text& out, std::int16_t code, const char* text, std::int32_t integer) {
    if (isText(code)) {
        out.add("%d ", code);
        // addQuoted reads up to the terminator and needs a real string, so null is printed as
        // empty, which is also how sameText compares it.
        out.addQuoted("", text != nullptr ? text : "");
    } else {
        out.add("%d %d", code, static_cast<int>(integer));
    }
}

void describeLink(Text& out, const char* name, const char* description, const char* subLocation,
                  std::int32_t level) {
    out.addQuoted("{", name);
    out.addQuoted(", ", description);
    out.addQuoted(", ", subLocation);
    out.add(", %d}", static_cast<int>(level));
}

}  // namespace

bool sameText(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

void Text::addQuoted(const char* separator, const char* text) {
    add("%s\"", separator);
    // Bytes are read as unsigned so that those above 0x7F stay large. As a signed char, 0xE9 would
    // be -23, fall below 0x20 and be escaped as a control character.
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
        if (*at == '\n') {
            add("\\n");
        } else if (*at < 0x20 || *at == 0x7F) {
            // A tab, for example, comes out as \x09.
            add("\\x%02X", *at);
        } else {
            add("%c", *at);
        }
    }
    add("\"");
}

ResultBuffer* buildList(const cases::ItemRow* rows, std::size_t count) {
    ResultBuffer* list = nullptr;
    for (const cases::ItemRow* row = rows; row != rows + count; ++row) {
        ResultBuffer* const node = isText(row->code) ? oxutBuildList(row->code, row->text, 0)
                                                     : oxutBuildList(row->code, static_cast<int>(row->integer), 0);
        // Every row becomes a list of one node; the first starts the result and the later ones are
        // spliced behind it, which keeps the order of the rows.
        list = list == nullptr ? node : oxutBuildList(OxXd::kSpliceList, list, OxXd::kSpliceList, node, 0);
    }
    return list;
}

bool expectItems(Checks& checks, const ResultBuffer* first, const cases::ItemRow* due, std::size_t count,
                 const char* what) {
    bool same = true;
    const ResultBuffer* node = first;
    for (const cases::ItemRow* row = due; same && row != due + count; ++row, node = node->next) {
        same = node != nullptr && node->type == row->code &&
               (isText(row->code) ? sameText(node->value.text, row->text) : node->value.int32 == row->integer);
        // Leaves before the loop's step, so node->next is not read from a null node when the list
        // is shorter than the rows.
        if (!same) break;
    }
    // A node left over means the list is longer than the rows: with two rows and three nodes the
    // loop ends with `same` still true and `node` at the third.
    if (same && node == nullptr) return checks.expect(true, what);
    Text got;
    Text expected;
    for (const ResultBuffer* n = first; n != nullptr; n = n->next) {
        got.add(n != first ? ", " : "");
        describeItem(got, n->type, n->value.text, n->value.int32);
    }
    for (const cases::ItemRow* row = due; row != due + count; ++row) {
        expected.add(row != due ? ", " : "");
        describeItem(expected, row->code, row->text, row->integer);
    }
    checks.fail(what, got.text(), expected.text());
    return false;
}

bool sameList(const ResultBuffer* got, const ResultBuffer* due) {
    for (; got != nullptr && due != nullptr; got = got->next, due = due->next) {
        if (got->type != due->type) return false;
        // The types are equal here, so one code selects the member for both sides.
        if (isText(got->type) ? !sameText(got->value.text, due->value.text) : got->value.int32 != due->value.int32) {
            return false;
        }
    }
    // Both lists must end together; a list that is only the beginning of the other is different.
    return got == nullptr && due == nullptr;
}

bool expectSameList(Checks& checks, const ResultBuffer* got, const ResultBuffer* due, const char* what) {
    if (sameList(got, due)) return checks.expect(true, what);
    Text gotText;
    Text dueText;
    for (const ResultBuffer* n = got; n != nullptr; n = n->next) {
        gotText.add(n != got ? ", " : "");
        describeItem(gotText, n->type, n->value.text, n->value.int32);
    }
    for (const ResultBuffer* n = due; n != nullptr; n = n->next) {
        dueText.add(n != due ? ", " : "");
        describeItem(dueText, n->type, n->value.text, n->value.int32);
    }
    checks.fail(what, gotText.text(), dueText.text());
    return false;
}

bool expectLinks(Checks& checks, const OxDbHyperlinkCollection* collection, const cases::LinkRow* due,
                 std::size_t count, const char* what) {
    // -1 matches no row count, so a null collection fails even when zero rows are due, and the
    // loops up to `held` are skipped for it.
    const std::int32_t held = collection != nullptr ? collection->count() : -1;
    bool same = held == static_cast<std::int32_t>(count);
    // Runs when the counts agree, which keeps due[i] inside the rows.
    for (std::int32_t i = 0; same && i < held; ++i) {
        const OxDbHyperlink* h = collection->item(i);
        same = sameText(h->name(), due[i].name) && sameText(h->description(), due[i].description) &&
               sameText(h->subLocation(), due[i].subLocation) && h->nestingLevel() == due[i].level;
    }
    if (same) return checks.expect(true, what);
    Text got;
    Text expected;
    if (collection == nullptr) got.add("no collection");
    for (std::int32_t i = 0; i < held; ++i) {
        const OxDbHyperlink* h = collection->item(i);
        got.add(i > 0 ? ", " : "");
        describeLink(got, h->name(), h->description(), h->subLocation(), h->nestingLevel());
    }
    for (std::size_t i = 0; i < count; ++i) {
        expected.add(i > 0 ? ", " : "");
        describeLink(expected, due[i].name, due[i].description, due[i].subLocation, due[i].level);
    }
    checks.fail(what, got.text(), expected.text());
    return false;
}

std::size_t joinedAtLevel(cases::LinkRows first, cases::LinkRows then, std::int32_t level, cases::LinkRow* out,
                          std::size_t room) {
    std::size_t count = 0;
    for (const cases::LinkRow& row : first) {
        if (count < room) out[count++] = row;
    }
    for (const cases::LinkRow& row : then) {
        // Rows that do not fit are dropped without a sign. With two rows in `first`, three in
        // `then` and room for four, the last row of `then` is left out and 4 is returned.
        if (count == room) break;
        out[count] = row;
        // The row is copied whole first, so this replaces the level in the copy and leaves the
        // case's own row alone.
        out[count++].level = level;
    }
    return count;
}
