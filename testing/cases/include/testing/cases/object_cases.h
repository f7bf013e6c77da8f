// The single-object operations' cases: reads of block references, block definitions that cannot
// be opened, and stores. The GoogleTest suite and the build in Microsoft's C++ ABI run the same
// rows through the loaded module.
#pragma once

#include <cstdint>

#include "host/status.h"
#include "testing/cases/rows.h"

namespace cases {

/// A block reference holding `own` and showing a definition that holds `definition` (entries
/// after the application item), read with the two flags.
struct ReferenceCase {
    const char* name;
    ItemRows own;
    ItemRows definition;
    bool oneOnly;
    bool ignoreBlockDef;
    LinkRows expected;
    bool definitionOpened;
};

inline const ReferenceCase kReferenceCases[] = {
    {"definition_only", {}, {text("a"), text("b")}, false, false, {{"a", "", "", 1}, {"b", "", "", 1}}, true},
    {"own_then_definition", {text("o")}, {text("a"), text("b")}, false, false,
     {{"o", "", "", 0}, {"a", "", "", 1}, {"b", "", "", 1}}, true},
    {"one_only_with_own_hyperlinks", {text("o1"), text("o2")}, {text("a")}, true, false, {{"o1", "", "", 0}},
     false},
    {"one_only_without_own_hyperlinks", {}, {text("a"), text("b")}, true, false, {{"a", "", "", 1}}, true},
    {"one_only_with_none_anywhere", {}, {}, true, false, {}, true},
    {"ignore_block_def_without_own", {}, {text("a")}, false, true, {}, false},
    {"ignore_block_def_with_own", {text("o")}, {text("a")}, false, true, {{"o", "", "", 0}}, false},
};

/// What keeps a block reference's definition from being opened. The reference holds two
/// hyperlinks of its own ("own1", "own2"); a read gives them with the open's status and prints
/// kDefinitionMessage once; the count gives 2 with that status, and the test, which stops at
/// the first of them, true with eOk.
enum class Obstacle {
    kHeldOpenForWrite,     // a block definition the test holds open for write
    kErased,               // an erased block definition
    kInjectedOpenFailure,  // a block definition whose opens fail with eNotApplicable
    kWrongClass,           // an entity in place of a block definition
    kNullId,               // a reference that shows nothing
};

struct ObstacleCase {
    const char* name;
    Obstacle obstacle;
    Orma::ErrorStatus status;
};

inline const ObstacleCase kObstacleCases[] = {
    {"held_open_for_write", Obstacle::kHeldOpenForWrite, Orma::eWasOpenForWrite},
    {"erased", Obstacle::kErased, Orma::eWasErased},
    {"open_refused", Obstacle::kInjectedOpenFailure, Orma::eNotApplicable},
    {"not_a_block_definition", Obstacle::kWrongClass, Orma::eWrongObjectType},
    {"null_id", Obstacle::kNullId, Orma::eNullObjectId},
};

/// A store of `stored` on an entity holding `old` (entries after the application item): its
/// status, the entries the entity holds afterwards (`kept`; no "PE_URL" data at all unless
/// `present`), and what a read of it gives then.
struct StoreCase {
    const char* name;
    ItemRows old;
    LinkRows stored;
    bool oversized;      // the collection also ends in a hyperlink whose name alone passes the
                         // host's limit of extended data per object
    bool openForRead;    // the object is given open for read only
    Orma::ErrorStatus status;
    ItemRows kept;
    bool present;
    LinkRows readBack;
};

inline const StoreCase kStoreCases[] = {
    {"replaces_the_old_record",
     {text("old"), groupOpen(), text("d"), text("s"), groupOpen(), int32(1), groupClose(), groupClose()},
     {{"new", "", "", 0}, {"", "nd", "", 0}}, false, false, Orma::eOk,
     {text("new"), text(""), groupOpen(), text("nd"), groupClose()}, true, {{"new", "", "", 0}, {"", "nd", "", 0}}},
    {"empty_collection_removes_the_hyperlinks", {text("a"), text("b")}, {}, false, false, Orma::eOk, {}, false, {}},
    {"refused_over_the_size_limit_keeps_the_old_record",
     {text("old"), groupOpen(), text("d"), text("s"), groupOpen(), int32(1), groupClose(), groupClose(),
      text("second")},
     {{"small", "", "", 0}}, true, false, Orma::eExtendedDataTooLarge,
     {text("old"), groupOpen(), text("d"), text("s"), groupOpen(), int32(1), groupClose(), groupClose(),
      text("second")},
     true, {{"old", "d", "s", 0}, {"second", "", "", 0}}},
    {"open_for_read_keeps_the_record", {text("old")}, {{"new", "", "", 0}}, false, true, Orma::eNotOpenForWrite,
     {text("old")}, true, {{"old", "", "", 0}}},
};

}  // namespace cases
