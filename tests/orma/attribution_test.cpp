// Where each hyperlink of a read lives: every row of orma's reads names the object whose record
// holds it and the selected object that led there. Checked two ways over a drawing with block
// references, definitions, erased objects and objects that cannot be opened: against the rows
// written out for each case, and against single-object reads of each object, which give an
// object's own hyperlinks (level 0) and its definition's (level 1) apart.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "drawing/drawing_file.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "host_controls/controls.h"
#include "hyperlink_operations.h"
#include "testing/failure_context.h"
#include "testing/loaded_module.h"
#include "testing/print_capture.h"

namespace {

// 10, 11, 17 and 1F are block definitions; 12, 13, 16, 18, 19, 1C and 1E references. 15 and 17
// are erased; 1D and 1F fail every open (as a damaged or locked object would).
const char kDrawing[] = R"({"drawing": 1, "registeredApplications": ["PE_URL"], "objects": [
  {"handle": "10", "class": "OxDbBlockTableRecord", "name": "DOOR",
   "extendedData": [[1001, "PE_URL"], [1000, "door-a"], [1000, "door-b"], [1002, "{"], [1000, "B"], [1002, "}"]]},
  {"handle": "11", "class": "OxDbBlockTableRecord", "name": "WINDOW",
   "extendedData": [[1001, "PE_URL"], [1000, "window-a"]]},
  {"handle": "12", "class": "OxDbBlockReference", "block": "10", "extendedData": [[1001, "PE_URL"], [1000, "ref12"]]},
  {"handle": "13", "class": "OxDbBlockReference", "block": "10"},
  {"handle": "14", "class": "OxDbLine", "extendedData": [[1001, "PE_URL"], [1000, "line-a"], [1000, "line-b"]]},
  {"handle": "15", "class": "OxDbLine", "erased": true, "extendedData": [[1001, "PE_URL"], [1000, "erased"]]},
  {"handle": "16", "class": "OxDbBlockReference", "block": "17", "extendedData": [[1001, "PE_URL"], [1000, "ref16"]]},
  {"handle": "17", "class": "OxDbBlockTableRecord", "name": "OLD", "erased": true,
   "extendedData": [[1001, "PE_URL"], [1000, "old"]]},
  {"handle": "18", "class": "OxDbBlockReference", "block": "14", "extendedData": [[1001, "PE_URL"], [1000, "ref18"]]},
  {"handle": "19", "class": "OxDbBlockReference", "block": "11"},
  {"handle": "1A", "class": "OxDbCircle"},
  {"handle": "1B", "class": "OxDbDictionary", "extendedData": [[1001, "PE_URL"], [1000, "dict"]]},
  {"handle": "1C", "class": "OxDbBlockReference", "extendedData": [[1001, "PE_URL"], [1000, "ref1C"]]},
  {"handle": "1D", "class": "OxDbLine", "extendedData": [[1001, "PE_URL"], [1000, "failing"]]},
  {"handle": "1E", "class": "OxDbBlockReference", "block": "1F", "extendedData": [[1001, "PE_URL"], [1000, "ref1E"]]},
  {"handle": "1F", "class": "OxDbBlockTableRecord", "name": "LOCKED",
   "extendedData": [[1001, "PE_URL"], [1000, "locked"]]}
]})";

struct AttributionCase {
    const char* name;
    bool singleObject;
    std::vector<const char*> handles;
    bool oneOnly;
    bool ignoreBlockDef;
    // Each row as "HANDLE<READFROM name @LEVEL #INDEX", the block's name after the handle of a
    // definition ("10 DOOR<12 door-a @1 #0").
    std::vector<const char*> rows;
};

std::ostream& operator<<(std::ostream& out, const AttributionCase& c) {
    out << c.name << ": " << (c.singleObject ? "single object" : "set");
    for (const char* handle : c.handles) out << " " << handle;
    return out << (c.oneOnly ? " oneOnly" : "") << (c.ignoreBlockDef ? " ignoreBlockDef" : "");
}

const std::vector<const char*> kEveryWorkingEntity = {"12", "13", "14", "16", "18", "19", "1A", "1C", "1E"};

const AttributionCase kCases[] = {
    {"every_entity_that_opens", false, kEveryWorkingEntity, false, false,
     {"12<12 ref12 @0 #0", "10 DOOR<12 door-a @1 #0", "10 DOOR<12 door-b @1 #1", "10 DOOR<13 door-a @3 #0",
      "10 DOOR<13 door-b @3 #1", "14<14 line-a @4 #0", "14<14 line-b @4 #1", "16<16 ref16 @5 #0",
      "18<18 ref18 @6 #0", "11 WINDOW<19 window-a @8 #0", "1C<1C ref1C @10 #0", "1E<1E ref1E @11 #0"}},
    {"ignore_block_def", false, kEveryWorkingEntity, false, true,
     {"12<12 ref12 @0 #0", "14<14 line-a @2 #0", "14<14 line-b @2 #1", "16<16 ref16 @3 #0", "18<18 ref18 @4 #0",
      "1C<1C ref1C @7 #0", "1E<1E ref1E @8 #0"}},
    {"one_only_from_a_definition", false, {"13", "14"}, true, false, {"10 DOOR<13 door-a @1 #0"}},
    {"one_only_after_objects_without_any", false, {"1A", "19", "14"}, true, false, {"11 WINDOW<19 window-a @2 #0"}},
    {"one_only_own_first", false, {"12"}, true, false, {"12<12 ref12 @0 #0"}},
    {"same_reference_twice", false, {"12", "12", "13"}, false, false,
     {"12<12 ref12 @0 #0", "10 DOOR<12 door-a @1 #0", "10 DOOR<12 door-b @1 #1", "12<12 ref12 @2 #0",
      "10 DOOR<12 door-a @3 #0", "10 DOOR<12 door-b @3 #1", "10 DOOR<13 door-a @5 #0", "10 DOOR<13 door-b @5 #1"}},
    {"walk_ends_at_an_erased_object", false, {"14", "15", "12"}, false, false,
     {"14<14 line-a @0 #0", "14<14 line-b @0 #1"}},
    {"walk_ends_at_an_object_that_fails_to_open", false, {"12", "1D", "14"}, false, false,
     {"12<12 ref12 @0 #0", "10 DOOR<12 door-a @1 #0", "10 DOOR<12 door-b @1 #1"}},
    {"walk_ends_at_an_object_that_is_no_entity", false, {"14", "1B", "12"}, false, false,
     {"14<14 line-a @0 #0", "14<14 line-b @0 #1"}},
    {"reference_to_a_line_and_to_nothing", false, {"18", "1C", "14"}, false, false,
     {"18<18 ref18 @0 #0", "1C<1C ref1C @1 #0", "14<14 line-a @2 #0", "14<14 line-b @2 #1"}},
    {"single_reference", true, {"12"}, false, false,
     {"12<12 ref12 @0 #0", "10 DOOR<12 door-a @1 #0", "10 DOOR<12 door-b @1 #1"}},
    {"single_reference_one_only_from_its_definition", true, {"13"}, true, false, {"10 DOOR<13 door-a @1 #0"}},
    {"single_definition", true, {"10"}, false, false, {"10 DOOR<10 door-a @0 #0", "10 DOOR<10 door-b @0 #1"}},
    {"single_dictionary", true, {"1B"}, false, false, {"1B<1B dict @0 #0"}},
    {"single_reference_to_an_erased_definition", true, {"16"}, false, false, {"16<16 ref16 @0 #0"}},
    {"single_reference_to_a_failing_definition", true, {"1E"}, false, false, {"1E<1E ref1E @0 #0"}},
    {"single_erased_object", true, {"15"}, false, false, {}},
};

class Attribution : public ::testing::TestWithParam<AttributionCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(module.status(), Orma::eOk) << module.error();
        extension = LoadedModule::extension();
        ASSERT_NE(extension, nullptr);
        const DrawingFileResult loaded = loadDrawingText(kDrawing, "attribution.json", db);
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        for (const std::uint64_t failing : {0x1Du, 0x1Fu}) {
            const OpenedObject open(db->objectIdForHandle(failing), OxDb::kForRead);
            ASSERT_NE(open.object(), nullptr);
            oxdbSetOpenFailure(open.object(), Orma::eWasOpenForWrite);
        }
    }

    OxDbObjectId idOf(const char* handle) const {
        std::uint64_t value = 0;
        EXPECT_TRUE(parseHandle(handle, value)) << handle;
        return db->objectIdForHandle(value);
    }

    // The single-object read of `handle`, as rows; empty when the object does not open.
    std::vector<HyperlinkRow> readAlone(std::uint64_t handle, bool oneOnly, bool ignoreBlockDef) const {
        Selection one;
        one.singleObject = true;
        one.ids.push_back(db->objectIdForHandle(handle));
        std::vector<HyperlinkRow> rows;
        readHyperlinks(*extension, one, oneOnly, ignoreBlockDef, rows);
        return rows;
    }

    // The definition a reference shows, 0 for any other object.
    std::uint64_t definitionOf(std::uint64_t handle) const {
        const OpenedObject open(db->objectIdForHandle(handle), OxDb::kForRead, /*openErased=*/true);
        const OxDbBlockReference* reference = open.as<OxDbBlockReference>();
        if (reference == nullptr) return 0;
        const OpenedObject definition(reference->blockTableRecord(), OxDb::kForRead, true);
        return definition.object() != nullptr ? definition.object()->handle() : 0;
    }

    LoadedModule module;
    PrintCapture printed;  // the module's messages about definitions it cannot open
    OxDbEntityHyperlinkPE* extension = nullptr;
    std::unique_ptr<OxDbDatabase> db;
};

std::string rowText(const HyperlinkRow& row) {
    std::ostringstream out;
    out << handleText(row.handle);
    if (!row.blockName.empty()) out << " " << row.blockName;
    out << "<" << handleText(row.readFrom) << " " << row.name << " @" << row.nestingLevel << " #" << row.index;
    return out.str();
}

bool sameTexts(const HyperlinkRow& a, const HyperlinkRow& b) {
    return a.name == b.name && a.description == b.description && a.subLocation == b.subLocation;
}

TEST_P(Attribution, NamesTheObjectOfEveryRow) {
    const AttributionCase& c = GetParam();
    Selection selection;
    selection.singleObject = c.singleObject;
    for (const char* handle : c.handles) selection.ids.push_back(idOf(handle));
    std::vector<HyperlinkRow> rows;
    readHyperlinks(*extension, selection, c.oneOnly, c.ignoreBlockDef, rows);
    EXPECT_EQ(db->numOpenObjects(), 0) << "every object opened for the walk is closed again";

    std::vector<std::string> got;
    for (const HyperlinkRow& row : rows) got.push_back(rowText(row));
    EXPECT_EQ(got, std::vector<std::string>(c.rows.begin(), c.rows.end()));

    // The class of each row's object.
    for (const HyperlinkRow& row : rows) {
        const OpenedObject open(db->objectIdForHandle(row.handle), OxDb::kForRead, true);
        ASSERT_NE(open.object(), nullptr) << rowText(row);
        EXPECT_EQ(row.objectClass, open.object()->isA()->name()) << rowText(row);
    }

    // Against single-object reads. A visit of the read is one selected object at one base
    // level: its own rows carry that level, its definition's the next.
    std::map<std::pair<std::uint64_t, std::int32_t>, std::vector<HyperlinkRow>> visits;
    std::vector<std::pair<std::uint64_t, std::int32_t>> order;
    for (const HyperlinkRow& row : rows) {
        ASSERT_NE(row.handle, 0u) << "every row is attributed";
        const std::int32_t base = row.nestingLevel - (row.handle == row.readFrom ? 0 : 1);
        const auto key = std::make_pair(row.readFrom, base);
        if (visits.find(key) == visits.end()) order.push_back(key);
        visits[key].push_back(row);
    }
    for (const auto& key : order) {
        const std::vector<HyperlinkRow>& visit = visits[key];
        const FailureContext context("the visit of " + handleText(key.first) + " at level " + std::to_string(key.second));
        // The object's single-object read with the same flags gives the same hyperlinks, its
        // own at level 0 and its definition's at level 1, in the same order.
        const std::vector<HyperlinkRow> alone = readAlone(key.first, c.oneOnly, c.ignoreBlockDef);
        ASSERT_EQ(visit.size(), alone.size());
        const std::uint64_t definition = definitionOf(key.first);
        for (std::size_t i = 0; i < visit.size(); ++i) {
            EXPECT_TRUE(sameTexts(visit[i], alone[i])) << rowText(visit[i]) << " / " << rowText(alone[i]);
            EXPECT_EQ(visit[i].nestingLevel - key.second, alone[i].nestingLevel) << rowText(visit[i]);
            EXPECT_EQ(visit[i].handle, alone[i].nestingLevel == 0 ? key.first : definition) << rowText(visit[i]);
        }
    }
    // Each row is the hyperlink at its index in its object's own record.
    for (const HyperlinkRow& row : rows) {
        const std::vector<HyperlinkRow> own = readAlone(row.handle, false, true);
        ASSERT_LT(static_cast<std::size_t>(row.index), own.size()) << rowText(row);
        EXPECT_TRUE(sameTexts(row, own[static_cast<std::size_t>(row.index)])) << rowText(row);
    }
}

INSTANTIATE_TEST_SUITE_P(Orma, Attribution, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AttributionCase>& info) { return std::string(info.param.name); });

}  // namespace
