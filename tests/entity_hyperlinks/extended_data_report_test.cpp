// What the operations make of a copy of extended data that the host could not make, on the
// module's code linked in: where the host tells such a copy apart from an object without data
// (the stand-in's report, which the module finds when its state is set up), the answer is not
// whole and says so; with a host that does not, the copy is a null list like any other, and the
// object reads as one without hyperlinks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "entity_hyperlinks/extended_data_report.h"
#include "entity_hyperlinks/hyperlink_pe_impl.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host_controls/controls.h"
#include "hyperlink/collection_impl.h"
#include "testing/failure_context.h"
#include "testing/links.h"

namespace {

const Links kStored = {{"https://a", "", "", 0}, {"https://b", "B", "p2", 0}};

// A database with one entity that holds kStored.
class ExtendedDataReport : public ::testing::Test {
protected:
    void SetUp() override {
        OxDbRegAppTableRecord* record = nullptr;
        ASSERT_EQ(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, "PE_URL", &db), Orma::eOk);
        (void)record->close();
        ASSERT_EQ(db.addObject(new OxDbLine, id), Orma::eOk);
        const std::unique_ptr<OxDbHyperlinkCollection> links(createHyperlinkCollection());
        for (const Link& link : kStored)
            links->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
        OxDbObject* object = open(OxDb::kForWrite);
        ASSERT_EQ(pe.setHyperlinkCollection(object, links.get()), Orma::eOk);
        ASSERT_EQ(object->close(), Orma::eOk);
        ASSERT_TRUE(hostReportsFailedCopies()) << "the stand-in's report was not found in its image";
    }
    void TearDown() override {
        findExtendedDataReport();
        EXPECT_EQ(db.numOpenObjects(), 0);
    }

    OxDbObject* open(OxDb::OpenMode mode) {
        OxDbObject* object = nullptr;
        EXPECT_EQ(oxdbOpenOxDbObject(object, id, mode), Orma::eOk);
        return object;
    }

    OxDbDatabase db;
    OxDbObjectId id;
    OxDbEntityHyperlinkPEImpl pe;
};

TEST_F(ExtendedDataReport, TheReportIsFoundAgainAfterItWasForgotten) {
    forgetExtendedDataReport();
    EXPECT_FALSE(hostReportsFailedCopies());
    findExtendedDataReport();
    EXPECT_TRUE(hostReportsFailedCopies());
}

// What one operation answered: its status, the hyperlinks a read gave (or the count, or 1 for a
// test that found some), as links or as a number.
struct Answer {
    Orma::ErrorStatus status;
    Links links;
    std::int32_t number;
};

struct Operation {
    const char* name;
    Answer (*run)(OxDbEntityHyperlinkPE& pe, OxDbObject* object, OxDbObjectId id);
};

Answer readObject(OxDbEntityHyperlinkPE& pe, OxDbObject* object, OxDbObjectId) {
    OxDbHyperlinkCollection* collection = nullptr;
    const Orma::ErrorStatus status = pe.getHyperlinkCollection(object, collection, false, false);
    const std::unique_ptr<OxDbHyperlinkCollection> owned(collection);
    return {status, linksOf(collection), collection != nullptr ? collection->count() : -1};
}

Answer readSet(OxDbEntityHyperlinkPE& pe, OxDbObject*, OxDbObjectId id) {
    OxDbObjectIdArray ids;
    EXPECT_GE(ids.append(id), 0);
    OxDbObjectIdArray* set = &ids;
    OxDbHyperlinkCollection* collection = nullptr;
    const Orma::ErrorStatus status = pe.getHyperlinkCollection(set, collection, false, false);
    const std::unique_ptr<OxDbHyperlinkCollection> owned(collection);
    // The set's first object is read at level 0, as one object alone is.
    return {status, linksOf(collection), collection != nullptr ? collection->count() : -1};
}

Answer countObject(OxDbEntityHyperlinkPE& pe, OxDbObject* object, OxDbObjectId) {
    std::int32_t count = -1;
    const Orma::ErrorStatus status = pe.getHyperlinkCount(object, count, false);
    return {status, {}, count};
}

Answer hasObject(OxDbEntityHyperlinkPE& pe, OxDbObject* object, OxDbObjectId) {
    bool has = true;
    const Orma::ErrorStatus status = pe.hasHyperlink(object, has, false);
    return {status, {}, has ? 1 : 0};
}

const Operation kOperations[] = {
    {"read_object", &readObject},
    {"read_set", &readSet},
    {"count_object", &countObject},
    {"has_object", &hasObject},
};

struct Case {
    const char* name;
    bool copiesFail;  // every copy of the entity's extended data fails for want of memory
    bool report;      // the host's report is at hand
    Orma::ErrorStatus status;
    bool whole;  // the answer holds every stored hyperlink; else none
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

const Case kCases[] = {
    {"control_copy_made", false, true, Orma::eOk, true},
    {"copy_made_without_report", false, false, Orma::eOk, true},
    {"failed_copy_reported", true, true, Orma::eOutOfMemory, false},
    {"failed_copy_without_report_reads_as_no_data", true, false, Orma::eOk, false},
};

class FailedCopyCases : public ExtendedDataReport, public ::testing::WithParamInterface<Case> {};

TEST_P(FailedCopyCases, GiveTheWholeAnswerOrSayItIsNot) {
    const Case& c = GetParam();
    if (!c.report) forgetExtendedDataReport();
    for (const Operation& operation : kOperations) {
        const FailureContext context(operation.name);
        OxDbObject* object = open(OxDb::kForRead);
        ASSERT_NE(object, nullptr);
        oxdbSetExtendedDataCopyFailure(object, c.copiesFail);
        const Answer answer = operation.run(pe, object, id);
        oxdbSetExtendedDataCopyFailure(object, false);
        ASSERT_EQ(object->close(), Orma::eOk);

        EXPECT_EQ(answer.status, c.status) << Orma::statusName(answer.status);
        const bool isRead = operation.run == &readObject || operation.run == &readSet;
        const std::int32_t dueNumber =
            !c.whole ? 0 : operation.run == &hasObject ? 1 : static_cast<std::int32_t>(kStored.size());
        EXPECT_EQ(answer.number, dueNumber);
        if (isRead) {
            EXPECT_EQ(answer.links, c.whole ? kStored : Links{});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, FailedCopyCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
