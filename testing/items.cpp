/*
 * Converts test values between Item, the host's linked ResultBuffer lists and rows of a case
 * table. An Item carries its value in one field, and OxXd::valueTypeOf applied to its code decides
 * which, so building, reading, printing and comparing all switch on the same answer. buildList
 * goes from Items to a host list and itemsOf comes back, which lets equality and printing work on
 * plain values instead of nodes.
 */
#include "testing/items.h"

#include <sstream>

Item textItem(std::int16_t code, const std::string& value) {
    Item item;
    item.code = code;
    item.text = value;
    return item;
}

Item text(const std::string& value) { return textItem(OxXd::kText, value); }
Item applicationItem(const std::string& name) { return textItem(OxXd::kApplicationName, name); }
Item control(const std::string& value) { return textItem(OxXd::kControl, value); }

Item int16(std::int16_t value) {
    Item item;
    item.code = OxXd::kInt16;
    item.integer = value;
    return item;
}

Item int32(std::int32_t value) {
    Item item;
    item.code = OxXd::kInt32;
    item.integer = value;
    return item;
}

// Prints the code and then only the field that the code selects: text("a") gives 1000 "a", while a
// code of no known type gives the code and a question mark.
std::string describe(const Item& item) {
    std::ostringstream out;
    out << item.code << ' ';
    switch (OxXd::valueTypeOf(item.code)) {
        case OxXd::ValueType::kText: out << '"' << item.text << '"'; break;
        case OxXd::ValueType::kPoint:
            out << '(' << item.point[0] << ", " << item.point[1] << ", " << item.point[2] << ')';
            break;
        case OxXd::ValueType::kReal: out << item.real; break;
        case OxXd::ValueType::kInt16:
        case OxXd::ValueType::kInt32: out << item.integer; break;
        case OxXd::ValueType::kNone: out << '?'; break;
    }
    return out.str();
}

// Equal codes mean one value type serves both sides. Fields the code does not select are ignored,
// reals and points must match exactly, and two items of the same unknown code are equal.
bool operator==(const Item& a, const Item& b) {
    if (a.code != b.code) return false;
    switch (OxXd::valueTypeOf(a.code)) {
        case OxXd::ValueType::kText: return a.text == b.text;
        case OxXd::ValueType::kPoint: return a.point == b.point;
        case OxXd::ValueType::kReal: return a.real == b.real;
        case OxXd::ValueType::kInt16:
        case OxXd::ValueType::kInt32: return a.integer == b.integer;
        case OxXd::ValueType::kNone: return true;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Item& item) { return out << describe(item); }

std::ostream& operator<<(std::ostream& out, const Items& items) {
    out << "[";
    // The separator precedes each item but the first, so no items print as [].
    for (std::size_t i = 0; i < items.size(); ++i) out << (i ? ", " : "") << describe(items[i]);
    return out << "]";
}

namespace {

// oxutBuildList of `item` alone, or spliced after `list`, as callers build lists.
template <class Value>
ResultBuffer* append(ResultBuffer* list, int code, Value value) {
    // The 0 ends the argument list. The first item has no list to splice onto, so it starts one.
    return list == nullptr ? oxutBuildList(code, value, 0)
                           : oxutBuildList(OxXd::kSpliceList, list, code, value, 0);
}

}  // namespace

// Grows the list by one host call per item, so its order is that of `items`. With no items the
// loop does not run and the result wraps null.
OwnedList buildList(const Items& items) {
    ResultBuffer* list = nullptr;
    for (const Item& item : items) {
        const int code = item.code;
        ResultBuffer* longer = nullptr;
        switch (OxXd::valueTypeOf(item.code)) {
            case OxXd::ValueType::kText: longer = append(list, code, item.text.c_str()); break;
            case OxXd::ValueType::kPoint: longer = append(list, code, item.point.data()); break;
            case OxXd::ValueType::kReal: longer = append(list, code, item.real); break;
            case OxXd::ValueType::kInt16:
            // Both widths go in as int, which is what a 16-bit argument becomes in a variable
            // argument list anyway.
            case OxXd::ValueType::kInt32: longer = append(list, code, static_cast<int>(item.integer)); break;
            case OxXd::ValueType::kNone:
                // The host reads no value past an unknown code, so the list so far stays ours.
                oxutRelRb(list);
                return OwnedList();
        }
        // A refused call has freed the list it was given.
        if (longer == nullptr) return OwnedList();
        // The old list now belongs to the spliced one, so only this pointer may be released or
        // extended.
        list = longer;
    }
    return OwnedList(list);
}

// Copies each node's value, text included, so the Items do not depend on the list afterwards. A
// null list gives no Items.
Items itemsOf(const ResultBuffer* list) {
    Items items;
    for (const ResultBuffer* node = list; node != nullptr; node = node->next) {
        Item item;
        item.code = node->type;
        switch (OxXd::valueTypeOf(node->type)) {
            // A null text reads as empty, because a std::string cannot be assigned from null.
            case OxXd::ValueType::kText: item.text = node->value.text != nullptr ? node->value.text : ""; break;
            case OxXd::ValueType::kPoint:
                for (int i = 0; i < 3; ++i) item.point[i] = node->value.point[i];
                break;
            case OxXd::ValueType::kReal: item.real = node->value.real; break;
            case OxXd::ValueType::kInt16: item.integer = node->value.int16; break;
            case OxXd::ValueType::kInt32: item.integer = node->value.int32; break;
            // The item keeps its code alone, so the result still has one item per node.
            case OxXd::ValueType::kNone: break;
        }
        items.push_back(item);
    }
    return items;
}

Items peUrlRecord(const Items& entries) {
    // The application name must lead, as extended data belongs to the name before it.
    Items record = {applicationItem("PE_URL")};
    record.insert(record.end(), entries.begin(), entries.end());
    return record;
}

Items itemsOf(cases::ItemRows rows) {
    Items items;
    for (const cases::ItemRow& row : rows) {
        Item item;
        item.code = row.code;
        // A row has only a text and an integer to give, so every code that is not text takes the
        // integer.
        if (OxXd::valueTypeOf(row.code) == OxXd::ValueType::kText) {
            item.text = row.text;
        } else {
            item.integer = row.integer;
        }
        items.push_back(item);
    }
    return items;
}
