// The module's own code in this ABI, linked into the program: the record codec's cases of
// testing/cases on plain host lists, the rows the GoogleTest suite runs in the other builds.
//   msvc_module_code_cases [codec]
#include <cstdio>

#include "checks.h"
#include "entity_hyperlinks/record.h"
#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink_impl.h"
#include "module/module_state.h"
#include "testing/cases/record_cases.h"
#include "values.h"

namespace {

constexpr std::size_t kMostLinks = 16;

// A collection of the module's holding `links`, levels included; the caller deletes it.
OxDbHyperlinkCollectionImpl* collectionOf(cases::LinkRows links) {
    OxDbHyperlinkCollectionImpl* collection = createHyperlinkCollection();
    for (const cases::LinkRow& link : links) {
        OxDbHyperlinkImpl* hyperlink = createHyperlink();
        hyperlink->setName(link.name);
        hyperlink->setDescription(link.description);
        hyperlink->setSubLocation(link.subLocation);
        hyperlink->setNestingLevel(link.level);
        collection->append(hyperlink);
    }
    return collection;
}

// Each record decoded at every reading, and encoded where it is in the writer's form.
void runCodecCases(Checks& checks) {
    char what[160];
    for (const cases::RecordCase& c : cases::kRecordCases) {
        checks.startCase(c.name);
        if (c.ways != cases::RecordWays::kEncodeOnly) {
            for (const cases::Reading& reading : cases::kReadings) {
                ResultBuffer* const list = buildList(c.record);
                OxDbHyperlinkCollectionImpl* const collection = collectionOf(reading.before);
                std::snprintf(what, sizeof what, "decoding status, read %s", reading.name);
                checks.expectStatus(decodeHyperlinkRecord(list, collection, c.oneOnly, reading.level), c.status, what);
                cases::LinkRow due[kMostLinks];
                const std::size_t count = joinedAtLevel(reading.before, c.hyperlinks, reading.level, due, kMostLinks);
                std::snprintf(what, sizeof what, "hyperlinks decoded, read %s", reading.name);
                expectLinks(checks, collection, due, count, what);
                std::snprintf(what, sizeof what, "the list after decoding, read %s", reading.name);
                expectItems(checks, list, c.record.begin(), c.record.size(), what);
                delete collection;
                oxutRelRb(list);
            }
        }
        if (c.ways != cases::RecordWays::kDecodeOnly) {
            OxDbHyperlinkCollectionImpl* const collection = collectionOf(c.hyperlinks);
            ResultBuffer* const list = encodeHyperlinkRecord(collection);
            checks.expect(list != nullptr, "the encoder gives a list");
            expectItems(checks, list, c.record.begin(), c.record.size(), "the record encoded");
            expectLinks(checks, collection, c.hyperlinks, "the collection after encoding");
            oxutRelRb(list);
            delete collection;
        }
    }
    checks.startCase("no_list_appends_nothing");
    OxDbHyperlinkCollectionImpl* const collection = collectionOf({{"before", "", "", 0}});
    checks.expectStatus(decodeHyperlinkRecord(nullptr, collection, false, 3), Orma::eOk, "decoding status");
    expectLinks(checks, collection, {{"before", "", "", 0}}, "hyperlinks");
    delete collection;
}

}  // namespace

int main(int argc, char** argv) {
    // What the library entry does for the loaded module.
    moduleStateAttach();
    const Suite suites[] = {{"codec", runCodecCases}};
    const int failures = runSuites(argc, argv, suites);
    moduleStateDetach();
    return failures;
}
