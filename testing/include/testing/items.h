// Extended-data items as plain values that compare and print themselves, and the host lists
// made of them: what tests, fuzz targets and benchmarks store on objects and read back.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/result_buffer.h"
#include "testing/cases/rows.h"
#include "testing/owned_list.h"

/// One item: its code and a value of the code's type (OxXd::valueTypeOf); the fields that type
/// does not use stay zero and are not compared.
struct Item {
    std::int16_t code = 0;
    std::string text;                   // 1000 to 1009
    std::array<double, 3> point{};      // 1010 to 1013
    double real = 0;                    // 1040 to 1042
    std::int32_t integer = 0;           // 1070 (16 bits) and 1071
};
using Items = std::vector<Item>;

Item textItem(std::int16_t code, const std::string& value);
Item text(const std::string& value);              // 1000
Item applicationItem(const std::string& name);    // 1001
Item control(const std::string& value);           // 1002
inline Item groupOpen() { return control("{"); }
inline Item groupClose() { return control("}"); }
Item int16(std::int16_t value);                   // 1070
Item int32(std::int32_t value);                   // 1071

/// "1000 \"text\"", "1071 7", "1040 2.5", "1010 (1, 2, 3)"; a code extended data cannot hold
/// shows as "999 ?".
std::string describe(const Item& item);
bool operator==(const Item& a, const Item& b);
inline bool operator!=(const Item& a, const Item& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, const Item& item);
std::ostream& operator<<(std::ostream& out, const Items& items);

/// A new host list of `items` in order, owned by the caller; null for no items, and when the
/// host refuses one (a code it does not know).
OwnedList buildList(const Items& items);
/// The items of `list`, from its first node on; a null text reads as the empty one.
Items itemsOf(const ResultBuffer* list);

/// The items of rows of a case table (testing/cases/rows.h).
Items itemsOf(cases::ItemRows rows);

/// The "PE_URL" record of `entries`: the application item 1001 "PE_URL", then the entries.
Items peUrlRecord(const Items& entries);
