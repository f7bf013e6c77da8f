// Extended-data items and hyperlinks as rows of constants, the material of the shared case
// tables (testing/cases/*.h). GoogleTest suites turn them into Items and Links
// (testing/items.h, testing/links.h); the freestanding harness reads them as they are. All of it
// lives in namespace cases, so that the tables find these helpers before any of a test's own.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/result_buffer.h"

namespace cases {

/// One item: its code and its value, `text` for the text codes (never null there), `integer`
/// for 1070 and 1071.
struct ItemRow {
    std::int16_t code;
    const char* text;
    std::int32_t integer;
};
using ItemRows = std::initializer_list<ItemRow>;

/// One hyperlink: its three texts (never null) and its nesting level.
struct LinkRow {
    const char* name;
    const char* description;
    const char* subLocation;
    std::int32_t level;
};
using LinkRows = std::initializer_list<LinkRow>;

/// Texts printed to the host's command line, one per oxutPrintf call, in order.
using TextRows = std::initializer_list<const char*>;

constexpr ItemRow text(const char* value) { return {OxXd::kText, value, 0}; }
constexpr ItemRow applicationItem(const char* name) { return {OxXd::kApplicationName, name, 0}; }
constexpr ItemRow peUrl() { return applicationItem("PE_URL"); }
constexpr ItemRow control(const char* value) { return {OxXd::kControl, value, 0}; }
constexpr ItemRow groupOpen() { return control("{"); }
constexpr ItemRow groupClose() { return control("}"); }
constexpr ItemRow int32(std::int32_t value) { return {OxXd::kInt32, nullptr, value}; }

/// What the extension prints when it cannot open a block definition, or an object of a set.
constexpr const char* kDefinitionMessage = "\noxdbOpenObject of Block Definition failed:";
constexpr const char* kOpenMessage = "\noxdbOpenObject failed:";
}  // namespace cases
