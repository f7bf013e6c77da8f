// The module's own code in this ABI, linked into the program: the record codec's cases of
// testing/cases on plain host lists, and the string's cases with skHeap's accounting, the rows
// the GoogleTest suites run in the other builds.
//   msvc_module_code_cases [codec|strings]
#include <cstdio>
#include <cstring>

#include "checks.h"
#include "entity_hyperlinks/record.h"
#include "host_controls/controls.h"
#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink_impl.h"
#include "shell/module_state.h"
#include "support/heap.h"
#include "support/multibyte.h"
#include "support/string.h"
#include "testing/cases/record_cases.h"
#include "testing/cases/string_cases.h"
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

// --- The string -----------------------------------------------------------------------------------

// What skHeap handed out and took back since a case began; at its end, that the case leaked no
// block, freed none twice and left the shared empty representation as it was.
class HeapWatch {
public:
    explicit HeapWatch(Checks& checks) : mChecks(checks), mStart(skHeap.stats()) {}
    ~HeapWatch() {
        oxutFailAllocation(&skHeap, 0);
        const OxHeap::Stats now = skHeap.stats();
        mChecks.expectEqual(now.liveBlocks, mStart.liveBlocks, "string blocks leaked");
        mChecks.expectEqual(now.liveBytes, mStart.liveBytes, "string bytes leaked");
        mChecks.expectEqual(now.badFrees, mStart.badFrees, "blocks freed twice or not skHeap's");
        const SkStringData* empty = SkString::sharedEmptyData();
        mChecks.expect(empty->refCount == -1 && empty->textLength == 0 && empty->capacity == 0 &&
                           empty->text()[0] == '\0',
                       "the shared empty representation is intact");
    }
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    std::int64_t allocations() const { return skHeap.stats().allocations - mStart.allocations; }
    std::int64_t frees() const { return skHeap.stats().frees - mStart.frees; }
    std::int64_t liveBytes() const { return skHeap.stats().liveBytes - mStart.liveBytes; }

private:
    Checks& mChecks;
    const OxHeap::Stats mStart;
};

// The bytes skHeap hands out for a block of `capacity` characters.
std::int64_t blockBytes(std::int32_t capacity) { return static_cast<std::int64_t>(sizeof(SkStringData)) + capacity + 1; }

void runEstimateCases(Checks& checks) {
    const int saved = multibyteCodePage();
    for (const int codePage : {kSingleByteCodePage, kDoubleByteCodePage}) {
        if (!checks.expect(setMultibyteCodePage(codePage), "the code page is there")) continue;
        for (const cases::EstimateCase& c : cases::kEstimateCases) {
            checks.startCase(c.name);
            checks.expectEqual(c.estimate(c.format), codePage == kDoubleByteCodePage ? c.doubleByte : c.singleByte,
                               codePage == kDoubleByteCodePage ? "estimate, double-byte code page"
                                                               : "estimate, single-byte code page");
        }
    }
    setMultibyteCodePage(saved);
}

void runOutputCases(Checks& checks) {
    for (const cases::OutputCase& c : cases::kOutputCases) {
        checks.startCase(c.name);
        const HeapWatch heap(checks);
        SkString s;
        c.format(s);
        checks.expectText(s.text(), c.text, "text");
        checks.expectEqual(s.data()->textLength, c.textLength, "text length");
        checks.expectEqual(s.data()->capacity, c.capacity, "capacity");
        checks.expectEqual(heap.allocations(), 1, "allocations");
        checks.expectEqual(heap.liveBytes(), blockBytes(c.capacity), "live bytes");
    }
}

// The size letters mean what the scan reads them as: the platform runtime's own writer reads
// them so.
void runSizeLetterCases(Checks& checks) {
    for (const cases::SizeLetterCase& c : cases::kSizeLetterCases) {
        checks.startCase(c.name);
        const HeapWatch heap(checks);
        SkString s;
        c.format(s);
        checks.expectText(s.text(), c.text, "text");
        checks.expectEqual(heap.allocations(), 1, "allocations: the scan's block held the output");
    }
}

void runLongOutputCases(Checks& checks) {
    for (const cases::LongOutputCase& c : cases::kLongOutputCases) {
        checks.startCase(c.name);
        const HeapWatch heap(checks);
        SkString s;
        c.format(s);
        char expected[512];
        const int written = c.runtime(expected, sizeof expected);
        if (!checks.expect(written >= 0 && static_cast<std::size_t>(written) < sizeof expected,
                           "the runtime's writer gives the whole output")) {
            continue;
        }
        const std::size_t ends = std::strlen(c.ends);
        checks.expect(std::strncmp(expected, c.starts, std::strlen(c.starts)) == 0 &&
                          static_cast<std::size_t>(written) >= ends &&
                          std::strcmp(expected + written - ends, c.ends) == 0,
                      "what the runtime's writer gives starts and ends as the row says");
        checks.expectText(s.text(), expected, "text");
        checks.expectEqual(s.data()->textLength, c.length, "text length");
        checks.expectEqual(s.data()->capacity, c.length, "capacity");
        checks.expectEqual(heap.liveBytes(), blockBytes(c.length), "live bytes");
        checks.expectEqual(heap.allocations(), 2, "allocations: the estimated block, then one of the output's length");
        checks.expectEqual(heap.frees(), 1, "frees");
    }
}

// A sole owner keeps its block; a co-owner moves to the shared empty representation.
void runEmptyAssignments(Checks& checks) {
    for (const cases::EmptyAssignment& c : cases::kEmptyAssignments) {
        checks.startCase(c.name);
        {
            const HeapWatch heap(checks);
            SkString s("abcd");
            const SkStringData* block = s.data();
            c.assign(s);
            checks.expect(s.isEmpty(), "a sole owner is empty");
            checks.expectText(s.text(), "", "a sole owner's text");
            checks.expect(s.data() == block, "a sole owner keeps its block");
            checks.expectEqual(s.data()->capacity, 4, "a sole owner's capacity");
            checks.expectEqual(heap.frees(), 0, "frees of a sole owner");
        }
        {
            const HeapWatch heap(checks);
            SkString kept("abcd");
            SkString s(kept);
            c.assign(s);
            checks.expect(SkString::isSharedEmpty(s.data()), "a co-owner moves to the shared empty representation");
            checks.expectEqual(kept.data()->refCount, 1, "the other owner's count");
            checks.expectText(kept.text(), "abcd", "the other owner's text");
            checks.expectEqual(heap.allocations(), 1, "allocations of a co-owner");
            checks.expectEqual(heap.frees(), 0, "frees of a co-owner");
        }
    }
}

void runStringCases(Checks& checks) {
    checks.startCase("skHeap_is_the_heap_listed_as_Smallkit");
    checks.expect(oxutFindHeap(kSkHeapName) == &skHeap, "skHeap is found by its name");
    runEstimateCases(checks);
    runOutputCases(checks);
    runSizeLetterCases(checks);
    runLongOutputCases(checks);
    runEmptyAssignments(checks);
}

}  // namespace

int main(int argc, char** argv) {
    // What the library entry does for the loaded module.
    moduleStateAttach();
    const Suite suites[] = {{"codec", runCodecCases}, {"strings", runStringCases}};
    const int failures = runSuites(argc, argv, suites);
    moduleStateDetach();
    return failures;
}
