// The object-set operations' cases: a few objects in a database, a set of them read with the two
// flags, and what the read, the count and the test give, print and open. The GoogleTest suite and
// the build in Microsoft's C++ ABI run the same rows through the loaded module.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/status.h"
#include "testing/cases/rows.h"

namespace cases {

enum class MemberKind {
    kEntity,           // a plain entity
    kReference,        // a block reference with a block definition of its own
    kDictionary,       // an object that is not an entity
    kBlockDefinition,  // a block definition on its own: not an entity either
};

/// One object of a case, added to the database in the order of the case's members.
struct Member {
    MemberKind kind;
    ItemRows own;                                      // its "PE_URL" entries
    ItemRows definition = {};                          // a reference's definition's entries
    Orma::ErrorStatus definitionOpenFailure = Orma::eOk;  // injected on every open of that definition
    Orma::ErrorStatus closeFailure = Orma::eOk;           // injected on every close of the object
    bool heldOpenForWrite = false;                     // the case holds it open for write
};

/// Opens for read of a member, and of its definition (0 for members without one).
struct Opens {
    std::int32_t object;
    std::int32_t definition;
};

/// The count and the test of the same set with the same ignoreBlockDef.
struct SetSummary {
    Orma::ErrorStatus countStatus;
    std::int32_t count;
    Orma::ErrorStatus hasStatus;
    bool has;
};

/// Members by their place; kNullId stands for a cleared id.
constexpr int kNullId = -1;

struct SetCase {
    const char* name;
    std::initializer_list<Member> members;
    std::initializer_list<int> set;  // the ids passed, by member place, in order
    bool oneOnly;
    bool ignoreBlockDef;
    Orma::ErrorStatus status;
    LinkRows links;
    TextRows printed;                    // by the read
    SetSummary summary;
    TextRows summaryPrinted;             // by the count and the test together
    std::initializer_list<Opens> opensAfterRead;     // of each member; empty: not looked at
    std::initializer_list<Opens> opensAfterSummary;  // the same, the count and the test included
};

constexpr Orma::ErrorStatus kSetOk = Orma::eOk;

inline const SetCase kSetCases[] = {
    {"empty_set_gives_an_empty_collection_and_opens_nothing",
     {{MemberKind::kEntity, {text("a")}}},
     {}, false, false, kSetOk, {}, {},
     {kSetOk, 0, kSetOk, false}, {},
     {}, {{0, 0}}},
    {"each_entity_goes_one_level_deeper_also_without_hyperlinks",
     {{MemberKind::kEntity, {text("e1")}},
      {MemberKind::kEntity, {}},
      {MemberKind::kEntity, {text("e2a"), groupOpen(), text("d"), groupClose(), text("e2b")}},
      {MemberKind::kEntity, {text("e3")}}},
     {0, 1, 2, 3}, false, false, kSetOk,
     {{"e1", "", "", 0}, {"e2a", "d", "", 2}, {"e2b", "", "", 2}, {"e3", "", "", 3}}, {},
     {kSetOk, 4, kSetOk, true}, {},
     {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, {}},
    {"same_id_twice_is_read_twice_at_different_levels",
     {{MemberKind::kEntity, {text("e")}}},
     {0, 0}, false, false, kSetOk, {{"e", "", "", 0}, {"e", "", "", 1}}, {},
     {kSetOk, 2, kSetOk, true}, {},
     {{2, 0}}, {}},
    {"definition_takes_a_level_of_its_own",
     {{MemberKind::kReference, {text("r")}, {text("d1"), text("d2")}},
      {MemberKind::kEntity, {text("e")}}},
     {0, 1}, false, false, kSetOk,
     {{"r", "", "", 0}, {"d1", "", "", 1}, {"d2", "", "", 1}, {"e", "", "", 2}}, {},
     {kSetOk, 4, kSetOk, true}, {},
     {{1, 1}, {1, 0}}, {}},
    {"ignoring_block_definitions_never_opens_them",
     {{MemberKind::kReference, {text("r")}, {text("d1"), text("d2")}},
      {MemberKind::kEntity, {text("e")}}},
     {0, 1}, false, true, kSetOk, {{"r", "", "", 0}, {"e", "", "", 1}}, {},
     {kSetOk, 2, kSetOk, true}, {},
     {{1, 0}, {1, 0}}, {{3, 0}, {2, 0}}},
    {"unopenable_definition_is_reported_after_the_whole_walk",
     {{MemberKind::kReference, {text("r")}, {text("d1"), text("d2")}, Orma::eNotApplicable},
      {MemberKind::kEntity, {text("e")}}},
     {0, 1}, false, false, Orma::eNotApplicable, {{"r", "", "", 0}, {"e", "", "", 1}}, {kDefinitionMessage},
     {Orma::eNotApplicable, 2, kSetOk, true}, {kDefinitionMessage},
     {}, {}},
    {"failed_close_of_an_entity_is_reported_and_the_walk_goes_on",
     {{MemberKind::kEntity, {text("e1")}, {}, Orma::eOk, Orma::eNotApplicable},
      {MemberKind::kEntity, {text("e2")}}},
     {0, 1}, false, false, Orma::eNotApplicable, {{"e1", "", "", 0}, {"e2", "", "", 1}}, {},
     {Orma::eNotApplicable, 2, Orma::eNotApplicable, true}, {},
     {{1, 0}, {1, 0}}, {}},
    // The first failure of the walk is the one reported, whichever comes first.
    {"definition_failing_before_a_close",
     {{MemberKind::kReference, {text("r")}, {text("d")}, Orma::eWasErased},
      {MemberKind::kEntity, {text("c")}, {}, Orma::eOk, Orma::eNotApplicable},
      {MemberKind::kEntity, {text("e")}}},
     {0, 1, 2}, false, false, Orma::eWasErased, {{"r", "", "", 0}, {"c", "", "", 1}, {"e", "", "", 2}},
     {kDefinitionMessage},
     {Orma::eWasErased, 3, kSetOk, true}, {kDefinitionMessage},
     {}, {}},
    {"close_failing_before_a_definition",
     {{MemberKind::kReference, {text("r")}, {text("d")}, Orma::eWasErased},
      {MemberKind::kEntity, {text("c")}, {}, Orma::eOk, Orma::eNotApplicable},
      {MemberKind::kEntity, {text("e")}}},
     {1, 0, 2}, false, false, Orma::eNotApplicable, {{"c", "", "", 0}, {"r", "", "", 1}, {"e", "", "", 2}},
     {kDefinitionMessage},
     {Orma::eNotApplicable, 3, Orma::eNotApplicable, true}, {kDefinitionMessage},
     {}, {}},

    // oneOnly: at most one hyperlink, the first in walk order; the walk ends at the entity that
    // gave it.
    {"one_only_takes_the_first_entitys_first_hyperlink_and_stops",
     {{MemberKind::kEntity, {text("a"), text("b")}},
      {MemberKind::kEntity, {text("c")}}},
     {0, 1}, true, false, kSetOk, {{"a", "", "", 0}}, {},
     {kSetOk, 3, kSetOk, true}, {},
     {{1, 0}, {0, 0}}, {}},
    {"one_only_finds_a_definitions_first_hyperlink_at_its_level",
     {{MemberKind::kReference, {}, {text("d1"), text("d2")}},
      {MemberKind::kEntity, {text("e")}}},
     {0, 1}, true, false, kSetOk, {{"d1", "", "", 1}}, {},
     {kSetOk, 3, kSetOk, true}, {},
     {{1, 1}, {0, 0}}, {}},
    // bare 0, the reference 1 and its definition 2, the entity 3.
    {"one_only_walks_on_until_an_entity_gives_one",
     {{MemberKind::kEntity, {}},
      {MemberKind::kReference, {}, {}},
      {MemberKind::kEntity, {text("c"), text("d")}},
      {MemberKind::kEntity, {text("x")}}},
     {0, 1, 2, 3}, true, false, kSetOk, {{"c", "", "", 3}}, {},
     {kSetOk, 3, kSetOk, true}, {},
     {{1, 0}, {1, 1}, {1, 0}, {0, 0}}, {}},
    {"one_only_without_any_hyperlink_visits_every_id",
     {{MemberKind::kEntity, {}},
      {MemberKind::kReference, {}, {}},
      {MemberKind::kEntity, {}}},
     {0, 1, 2}, true, false, kSetOk, {}, {},
     {kSetOk, 0, kSetOk, false}, {},
     {{1, 0}, {1, 1}, {1, 0}}, {}},

    // An id that cannot be opened as an entity ends the walk with the open status; the test
    // finds its hyperlink on the first entity and never gets there.
    {"a_dictionary_ends_the_walk",
     {{MemberKind::kReference, {text("r")}, {text("d")}},
      {MemberKind::kDictionary, {text("x")}},
      {MemberKind::kEntity, {text("e")}}},
     {0, 1, 2}, false, false, Orma::eWrongObjectType, {{"r", "", "", 0}, {"d", "", "", 1}}, {kOpenMessage},
     {Orma::eWrongObjectType, 2, kSetOk, true}, {kOpenMessage},
     {{1, 1}, {1, 0}, {0, 0}}, {{3, 2}, {2, 0}, {0, 0}}},
    {"a_block_definition_ends_the_walk",
     {{MemberKind::kReference, {text("r")}, {text("d")}},
      {MemberKind::kBlockDefinition, {text("x")}},
      {MemberKind::kEntity, {text("e")}}},
     {0, 1, 2}, false, false, Orma::eWrongObjectType, {{"r", "", "", 0}, {"d", "", "", 1}}, {kOpenMessage},
     {Orma::eWrongObjectType, 2, kSetOk, true}, {kOpenMessage},
     {{1, 1}, {1, 0}, {0, 0}}, {{3, 2}, {2, 0}, {0, 0}}},
    {"an_entity_held_open_for_write_ends_the_walk",
     {{MemberKind::kReference, {text("r")}, {text("d")}},
      {MemberKind::kEntity, {text("x")}, {}, Orma::eOk, Orma::eOk, true},
      {MemberKind::kEntity, {text("e")}}},
     {0, 1, 2}, false, false, Orma::eWasOpenForWrite, {{"r", "", "", 0}, {"d", "", "", 1}}, {kOpenMessage},
     {Orma::eWasOpenForWrite, 2, kSetOk, true}, {kOpenMessage},
     {{1, 1}, {0, 0}, {0, 0}}, {}},
    {"a_null_id_ends_the_walk",
     {{MemberKind::kReference, {text("r")}, {text("d")}},
      {MemberKind::kEntity, {text("e")}}},
     {0, kNullId, 1}, false, false, Orma::eNullObjectId, {{"r", "", "", 0}, {"d", "", "", 1}}, {kOpenMessage},
     {Orma::eNullObjectId, 2, kSetOk, true}, {kOpenMessage},
     {{1, 1}, {0, 0}}, {}},
};

}  // namespace cases
