// ResultBuffer: a node of a host list of (code, value) items, the form in which extended data
// travels between the host and modules.
//
// Ownership: a list belongs to whoever the call that made it names (usually the caller) and
// is released with oxutRelRb, which frees every node from the given one to the end and the
// texts they hold. Nodes and texts come from the host's ordinary allocator.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "host/export.h"

namespace OxXd {
// Item codes of extended data, with the type of their value.
enum Code : std::int16_t {
    kText = 1000,             // text
    kApplicationName = 1001,  // text: starts the data of one registered application
    kControl = 1002,          // text: "{" opens a group, "}" closes it
    kLayerName = 1003,        // text
    kBinary = 1004,           // text
    kHandle = 1005,           // text
    kLastText = 1009,         // 1000 to 1009 are texts
    kPoint = 1010,            // three reals
    kWorldPosition = 1011,
    kWorldDisplacement = 1012,
    kWorldDirection = 1013,   // 1010 to 1013 are points
    kReal = 1040,
    kDistance = 1041,
    kScale = 1042,            // 1040 to 1042 are reals
    kInt16 = 1070,            // 16-bit integer
    kInt32 = 1071,            // 32-bit integer
};
/// In oxutBuildList only: the value is an existing list whose nodes are spliced in.
constexpr int kSpliceList = 5023;

enum class ValueType { kNone, kText, kPoint, kReal, kInt16, kInt32 };
/// The value type an extended-data code carries; kNone for a code extended data cannot hold.
OXHOST_API ValueType valueTypeOf(int code);
}  // namespace OxXd

namespace OxUt {
// Results of the host's utility calls.
constexpr int kNormal = 5100;
constexpr int kError = -5001;
}  // namespace OxUt

union ResultValue {
    char* text;
    double real;
    double point[3];
    std::int16_t int16;
    std::int32_t int32;
};

struct ResultBuffer {
    ResultBuffer* next;
    std::int16_t type;
    ResultValue value;
};

/// Builds a new list from (code, value) pairs ending at a 0 code. Values by code: texts
/// (1000-1009) as const char*, copied into the list; points (1010-1013) as const double*
/// to three values; reals (1040-1042) as double; 1070 and 1071 as int. kSpliceList takes a
/// ResultBuffer* whose nodes become part of the new list at that place (not copies; the
/// spliced list is the new list's from then on). Returns null when a code is unknown, a text,
/// a point or a spliced list is null, or memory runs out; every node built and every list given
/// for splicing is freed then, except lists given after an unknown code (the arguments past it
/// cannot be read; those lists stay the caller's).
OXHOST_API ResultBuffer* oxutBuildList(int code, ...);
/// oxutBuildList for an argument list the caller has started: the pairs after `code` come from
/// `values`. For callers that forward their own variable arguments.
OXHOST_API ResultBuffer* oxutBuildListV(int code, va_list values);
/// A single new node with the given code and a zero value (a null text); null when out of
/// memory.
OXHOST_API ResultBuffer* oxutNewRb(int code);
/// Frees `list` and every node after it, with their texts. A null list is allowed.
/// Returns OxUt::kNormal.
OXHOST_API int oxutRelRb(ResultBuffer* list);
