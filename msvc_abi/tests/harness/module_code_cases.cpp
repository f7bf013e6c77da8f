// The module's own code in this ABI, linked into the program: the record codec's cases of
// testing/cases on plain host lists, and the string's cases with skHeap's accounting: its rows,
// its sharing and copy on write, and what it does when skHeap has no block; the rows and the
// behaviours the GoogleTest suites run in the other builds.
//   msvc_module_code_cases [codec|strings|sharing|exhaustion]
#include <cstdio>
#include <cstring>

#include "checks.h"
#include "child_process.h"
#include "entity_hyperlinks/extended_data_report.h"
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

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Room for the links expected after one decoding, those present beforehand together with those of
// the record. runCodecCases sizes its array by this and gives joinedAtLevel the same limit, so a
// table row that joins to more links needs a larger value.
constexpr std::size_t kMostLinks = 16;

// A collection of the module's holding `links`, levels included; the caller deletes it.
OxDbHyperlinkCollectionImpl* collectionOf(cases::LinkRows links) {
    // The rows go in by their order in `links`. Each hyperlink is left to the collection once
    // appended: nothing here deletes it, and the caller deletes the collection alone.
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
                // List and collection are built anew for every reading, because decoding adds to
                // the collection and the same record is then read again at another level. Reusing
                // either would let one reading's outcome leak into the next.
                ResultBuffer* const list = buildList(c.record);
                OxDbHyperlinkCollectionImpl* const collection = collectionOf(reading.before);
                std::snprintf(what, sizeof what, "decoding status, read %s", reading.name);
                // The status does not decide what is checked next: links and list are compared
                // after a failing status too. A row for a broken record therefore also states
                // which links the decoder has appended by the time it gives up.
                checks.expectStatus(decodeHyperlinkRecord(list, collection, c.oneOnly, reading.level), c.status, what);
                cases::LinkRow due[kMostLinks];
                const std::size_t count = joinedAtLevel(reading.before, c.hyperlinks, reading.level, due, kMostLinks);
                std::snprintf(what, sizeof what, "hyperlinks decoded, read %s", reading.name);
                expectLinks(checks, collection, due, count, what);
                std::snprintf(what, sizeof what, "the list after decoding, read %s", reading.name);
                // The list is compared with the very record it was built from, so a decoder that
                // changed, consumed or relinked its input would show here.
                expectItems(checks, list, c.record.begin(), c.record.size(), what);
                delete collection;
                oxutRelRb(list);
            }
        }
        if (c.ways != cases::RecordWays::kDecodeOnly) {
            // The other direction starts from the hyperlinks the row expects of a decoding and
            // must arrive at the row's record, item for item. Rows marked kDecodeOnly are left
            // out, their record not being in the form the encoder writes.
            OxDbHyperlinkCollectionImpl* const collection = collectionOf(c.hyperlinks);
            ResultBuffer* const list = encodeHyperlinkRecord(collection);
            checks.expect(list != nullptr, "the encoder gives a list");
            expectItems(checks, list, c.record.begin(), c.record.size(), "the record encoded");
            // Encoding only reads the collection: the same links must still be there once the list
            // has been made.
            expectLinks(checks, collection, c.hyperlinks, "the collection after encoding");
            oxutRelRb(list);
            delete collection;
        }
    }
    checks.startCase("no_list_appends_nothing");
    // One link is put in beforehand, so the check below notices both a link added and a link lost.
    // An empty collection could only show the first.
    OxDbHyperlinkCollectionImpl* const collection = collectionOf({{"before", "", "", 0}});
    checks.expectStatus(decodeHyperlinkRecord(nullptr, collection, false, 3), Orma::eOk, "decoding status");
    expectLinks(checks, collection, {{"before", "", "", 0}}, "hyperlinks");
    delete collection;
    // What tells a null list for want of memory from one for want of data: the stand-in's report,
    // which the module finds by name in the host's face of this ABI when its state is set up.
    checks.startCase("the_hosts_report_of_failed_copies_is_found_in_its_face");
    // The first check relies on main having called moduleStateAttach before any suite ran. The
    // forgetting then proves that the answer follows the stored finding, and finding it again puts
    // the state back for what runs afterwards.
    checks.expect(hostReportsFailedCopies(), "found when the module's state was set up");
    forgetExtendedDataReport();
    checks.expect(!hostReportsFailedCopies(), "forgotten");
    findExtendedDataReport();
    checks.expect(hostReportsFailedCopies(), "found again");
}

// --- The string -----------------------------------------------------------------------------------

// What skHeap handed out and took back since a case began; at its end, that the case leaked no
// block, freed none twice and left the shared empty representation as it was.
class HeapWatch {
public:
    // Takes skHeap's counters as they stand; the figures below are differences from them, so
    // blocks that were live before the case do not count. Declare the watch before the strings it
    // watches: locals are destroyed in reverse order, so the strings give up their blocks before
    // the destructor compares.
    explicit HeapWatch(Checks& checks) : mChecks(checks), mStart(skHeap.stats()) {}
    ~HeapWatch() {
        // Ends any refusal of blocks the case has armed. The case a_string_from_a_text_stays_empty
        // arms one and leaves the ending to this line; without it the refusal could reach into the
        // next case.
        oxutFailAllocation(&skHeap, 0);
        const OxHeap::Stats now = skHeap.stats();
        mChecks.expectEqual(now.liveBlocks, mStart.liveBlocks, "string blocks leaked");
        mChecks.expectEqual(now.liveBytes, mStart.liveBytes, "string bytes leaked");
        mChecks.expectEqual(now.badFrees, mStart.badFrees, "blocks freed twice or not skHeap's");
        const SkStringData* empty = SkString::sharedEmptyData();
        // The count of -1 belongs to this representation alone and must stay as it is however many
        // strings point here. A string that counted itself in or out would change it.
        mChecks.expect(empty->refCount == -1 && empty->textLength == 0 && empty->capacity == 0 &&
                           empty->text()[0] == '\0',
                       "the shared empty representation is intact");
    }
    // A copy would run the end-of-case checks a second time, perhaps while strings of the case are
    // still alive.
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    // Blocks really handed out. A refused request shows in refused() and not here: the exhaustion
    // cases expect refused() to be 1 while this figure stays put.
    std::int64_t allocations() const { return skHeap.stats().allocations - mStart.allocations; }
    std::int64_t frees() const { return skHeap.stats().frees - mStart.frees; }
    std::int64_t refused() const { return skHeap.stats().refusedAllocations - mStart.refusedAllocations; }
    std::int64_t liveBlocks() const { return skHeap.stats().liveBlocks - mStart.liveBlocks; }
    std::int64_t liveBytes() const { return skHeap.stats().liveBytes - mStart.liveBytes; }
    std::int64_t badFrees() const { return skHeap.stats().badFrees - mStart.badFrees; }

private:
    Checks& mChecks;
    const OxHeap::Stats mStart;
};

// The bytes skHeap hands out for a block of `capacity` characters.
std::int64_t blockBytes(std::int32_t capacity) { return static_cast<std::int64_t>(sizeof(SkStringData)) + capacity + 1; }

void runEstimateCases(Checks& checks) {
    // The code page is a setting shared with the rest of the program, so it is put back at the
    // end. The `continue` below skips only the rows of a page that cannot be set and still reaches
    // that restoring call.
    const int saved = multibyteCodePage();
    for (const int codePage : {kSingleByteCodePage, kDoubleByteCodePage}) {
        if (!checks.expect(setMultibyteCodePage(codePage), "the code page is there")) continue;
        for (const cases::EstimateCase& c : cases::kEstimateCases) {
            checks.startCase(c.name);
            // Each format is estimated under both pages and the row holds a figure for each, since
            // the estimate may depend on how many bytes a character can take.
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
        // Length and capacity are separate columns because the block is sized by an estimate made
        // before the text is written, so the capacity may exceed the length. The single allocation
        // below shows that the output fitted the estimated block.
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
        // The table holds only the start, the end and the length of a long output; the whole text
        // to compare with comes from the runtime's own writer.
        char expected[512];
        const int written = c.runtime(expected, sizeof expected);
        // The bound is strict because the terminator needs a place as well: 512 bytes hold at most
        // 511 characters. A negative result or a cut output ends the row here, and the watch's
        // checks still run on the way out.
        if (!checks.expect(written >= 0 && static_cast<std::size_t>(written) < sizeof expected,
                           "the runtime's writer gives the whole output")) {
            continue;
        }
        const std::size_t ends = std::strlen(c.ends);
        // The start and the end are checked first, so that a runtime which writes something else
        // is told apart from a string that does. The length is compared before it is subtracted,
        // which keeps the pointer inside the buffer: with 300 characters written and an ending of
        // 3, the comparison starts at 297.
        checks.expect(std::strncmp(expected, c.starts, std::strlen(c.starts)) == 0 &&
                          static_cast<std::size_t>(written) >= ends &&
                          std::strcmp(expected + written - ends, c.ends) == 0,
                      "what the runtime's writer gives starts and ends as the row says");
        checks.expectText(s.text(), expected, "text");
        checks.expectEqual(s.data()->textLength, c.length, "text length");
        // Here the capacity is the length itself, unlike in the rows of runOutputCases: the
        // estimated block was too small and was replaced by one measured to fit. That accounts for
        // the two allocations and the one free below.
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
            // The 4 is the length of \"abcd\": emptying the string sets its text length to zero
            // and leaves the room for a later text.
            checks.expectEqual(s.data()->capacity, 4, "a sole owner's capacity");
            checks.expectEqual(heap.frees(), 0, "frees of a sole owner");
        }
        {
            const HeapWatch heap(checks);
            SkString kept("abcd");
            SkString s(kept);
            c.assign(s);
            // An empty text needs no block, so the co-owner lets go and copies nothing. The count
            // falls from 2 to 1, the one allocation is still that of `kept`, and nothing is freed
            // because `kept` goes on using the block.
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

// --- Sharing and copy on write ---------------------------------------------------------------------

constexpr const char* kStrayWriteArgument = "--stray-write";

// Ends the process with the fault's code, without a debugger called in.
LONG WINAPI endWithTheFault(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// The child's part: a write to the shared empty representation's count, which must not return.
int strayWrite() {
    // Must come before the write. When the top-level filter answers EXCEPTION_EXECUTE_HANDLER, the
    // process ends with the exception's code as its exit code, and that is what the parent
    // compares.
    SetUnhandledExceptionFilter(&endWithTheFault);
    // `volatile` keeps the compiler from dropping a store whose value nobody reads; without the
    // store there would be no fault to observe.
    auto* count = const_cast<volatile std::int32_t*>(&SkString::sharedEmptyData()->refCount);
    *count = 1;
    // Reached only if the memory could be written. The child then ends with 0 and the parent's
    // comparison with the access violation's code fails.
    std::printf("the write returned\n");
    return 0;
}

void runSharingCases(Checks& checks) {
    checks.startCase("empty_strings_take_no_block_and_never_touch_the_heap");
    {
        const HeapWatch heap(checks);
        {
            // The strings live in a block of their own so that their destructors have run before
            // the counters are read. The zero bad frees then also show that no string tried to
            // give the shared empty representation back to skHeap.
            SkString none;
            SkString fromNull(nullptr);
            SkString fromEmpty("");
            SkString copy(none);
            copy = fromEmpty;
            fromNull = "";
            fromEmpty = nullptr;
            for (const SkString* s : {&none, &fromNull, &fromEmpty, &copy}) {
                checks.expect(s->isEmpty(), "empty");
                checks.expectText(s->text(), "", "text");
                checks.expect(SkString::isSharedEmpty(s->data()), "on the shared empty representation");
                checks.expect(!s->isShared(), "not shared");
            }
        }
        checks.expectEqual(heap.allocations(), 0, "allocations");
        checks.expectEqual(heap.frees(), 0, "frees");
        checks.expectEqual(heap.refused(), 0, "refused allocations");
        checks.expectEqual(heap.badFrees(), 0, "bad frees");
    }

    checks.startCase("a_text_gets_a_block_of_exactly_its_length");
    {
        const HeapWatch heap(checks);
        SkString s("hello");
        checks.expectText(s.text(), "hello", "text");
        checks.expect(!s.isEmpty(), "not empty");
        checks.expect(s.data()->text() == s.text(), "the text follows the header directly");
        checks.expectEqual(s.data()->refCount, 1, "count");
        checks.expectEqual(s.data()->textLength, 5, "text length");
        checks.expectEqual(s.data()->capacity, 5, "capacity");
        checks.expectEqual(heap.allocations(), 1, "allocations");
        // The header, 5 characters and the terminator, that is sizeof(SkStringData) + 6. The
        // capacity does not count the terminator.
        checks.expectEqual(heap.liveBytes(), blockBytes(5), "live bytes");
    }

    checks.startCase("a_copy_shares_the_block_until_one_of_them_is_written");
    {
        const HeapWatch heap(checks);
        SkString first("abc");
        SkString second(first);
        checks.expect(second.text() == first.text(), "the copy shares the block");
        checks.expectEqual(first.data()->refCount, 2, "count of the shared block");
        checks.expect(first.isShared() && second.isShared(), "both are shared");
        checks.expectEqual(heap.allocations(), 1, "allocations after the copy");
        // The block has two owners, so it cannot be overwritten in place although \"xyz\" would
        // fit. The copy takes a block of its own and the old one drops from 2 owners to 1, which
        // is why there is a second allocation and no free.
        second = "xyz";
        checks.expectText(first.text(), "abc", "the original after the write");
        checks.expectText(second.text(), "xyz", "the written copy");
        checks.expect(second.data() != first.data(), "the written copy has a block of its own");
        checks.expectEqual(first.data()->refCount, 1, "the original's count");
        checks.expectEqual(second.data()->refCount, 1, "the copy's count");
        checks.expectEqual(heap.allocations(), 2, "allocations after the write");
        checks.expectEqual(heap.frees(), 0, "frees after the write");
        const char* ownBlock = second.text();
        // By now `second` owns its block alone and 3 characters fit its capacity of 3, so the text
        // is written where it is.
        second = "uvw";
        checks.expect(second.text() == ownBlock, "a second write does not detach again");
        checks.expectEqual(heap.allocations(), 2, "allocations after the second write");
    }

    checks.startCase("assignment_from_a_string_shares_without_copying");
    {
        const HeapWatch heap(checks);
        SkString source("shared text");
        SkString target("old");
        // Both strings had a block, hence two allocations. The target joins the source's block and
        // gives up its own, whose count goes from 1 to 0.
        target = source;
        checks.expect(target.text() == source.text(), "the target shares the source's block");
        checks.expectEqual(source.data()->refCount, 2, "count");
        checks.expectEqual(heap.allocations(), 2, "allocations");
        checks.expectEqual(heap.frees(), 1, "frees: the target's old block, which it owned alone");
        // A block that holds an empty text is still a block: it is shared like any other.
        SkString emptied("abc");
        emptied = "";
        SkString sharer;
        sharer = emptied;
        checks.expect(sharer.data() == emptied.data(), "an emptied block is shared");
        checks.expectEqual(emptied.data()->refCount, 2, "its count");
    }

    checks.startCase("self_assignment_and_assignment_between_co_owners_change_no_count");
    {
        const HeapWatch heap(checks);
        SkString first("abc");
        SkString second(first);
        // The reference lets a string be assigned to itself without writing `first = first`, which
        // compilers may warn about.
        const SkString& alias = first;
        first = alias;
        // Both sides hold the same block already, so leaving it and joining it must cancel out: 2
        // owners before and 2 after, with the block never freed in between.
        first = second;
        second = first;
        checks.expectEqual(first.data()->refCount, 2, "count");
        checks.expect(first.text() == second.text(), "still shared");
        checks.expectText(first.text(), "abc", "text");
        checks.expectEqual(heap.allocations(), 1, "allocations");
        checks.expectEqual(heap.frees(), 0, "frees");
    }

    checks.startCase("a_sole_owner_reuses_its_block_while_the_text_fits");
    {
        const HeapWatch heap(checks);
        SkString s("abcdef");
        const SkStringData* block = s.data();
        s = "xy";
        checks.expect(s.data() == block, "a shorter text keeps the block");
        checks.expectText(s.text(), "xy", "text");
        checks.expectEqual(s.data()->textLength, 2, "text length");
        checks.expectEqual(s.data()->capacity, 6, "a block never shrinks");
        // The edge of the rule: 6 characters in a block of capacity 6 still fit, since the
        // terminator has its place beyond the capacity.
        s = "123456";
        checks.expect(s.data() == block, "a text of the capacity keeps the block");
        checks.expectEqual(s.data()->textLength, 6, "text length of the capacity");
        checks.expectEqual(heap.allocations(), 1, "allocations while it fits");
        // One character more than the capacity of 6. The new block holds exactly 7 and the old one
        // is freed, leaving two allocations, one free and one live block.
        s = "1234567";
        checks.expectText(s.text(), "1234567", "a longer text");
        checks.expectEqual(s.data()->capacity, 7, "no spare room for growth");
        checks.expectEqual(heap.allocations(), 2, "allocations");
        checks.expectEqual(heap.frees(), 1, "frees");
        checks.expectEqual(heap.liveBlocks(), 1, "live blocks");
        checks.expectEqual(heap.liveBytes(), blockBytes(7), "live bytes");
    }

    checks.startCase("assigning_a_string_its_own_text_keeps_the_text");
    {
        const HeapWatch heap(checks);
        SkString s("hello world");
        const SkStringData* block = s.data();
        // The source lies inside the block being written. A string that freed or emptied its block
        // before copying would lose the text it was asked to store.
        s = s.text();
        checks.expectText(s.text(), "hello world", "its whole text");
        checks.expect(s.data() == block, "the block stays");
        // Offset 6 skips \"hello \" and leaves the 5 characters of \"world\". The capacity stays
        // 11, that of the first text.
        s = s.text() + 6;  // the tail moves to the front of the same block
        checks.expectText(s.text(), "world", "its tail");
        checks.expect(s.data() == block, "the block stays for the tail");
        checks.expectEqual(s.data()->capacity, 11, "capacity");
        SkString coOwner(s);
        // Here the source is in a block with two owners, so the text must be copied out before the
        // share is given up. The new block is cut to the 5 characters, while `s` keeps its 11 and
        // becomes sole owner again.
        coOwner = coOwner.text();
        checks.expectText(coOwner.text(), "world", "a co-owner's own text");
        checks.expect(coOwner.data() != s.data(), "a co-owner writes into a block of its own");
        checks.expectEqual(coOwner.data()->capacity, 5, "the co-owner's capacity");
        checks.expectEqual(s.data()->refCount, 1, "the other's count");
        checks.expectEqual(heap.allocations(), 2, "allocations");
    }

    // The shared empty representation lies in read-only memory: a stray write to it faults, in a
    // child, and the representation stays intact.
    checks.startCase("a_stray_write_to_the_shared_empty_representation_faults");
    {
        ChildResult* const child = new ChildResult;
        // Runs this same program with the argument that main answers by calling strayWrite, so the
        // fault ends the child and the suite goes on.
        runSelf(kStrayWriteArgument, 60000, *child);
        constexpr unsigned long kAccessViolation = 0xC0000005ul;
        // The exit code means something only if the child ran to an end, so it is compared under
        // this condition.
        if (checks.expect(child->started, "the child ran and ended")) {
            checks.expectEqual(static_cast<std::int64_t>(child->exitCode), static_cast<std::int64_t>(kAccessViolation),
                               "the child's end: an access violation");
        }
        delete child;
        const SkStringData* empty = SkString::sharedEmptyData();
        checks.expect(empty->refCount == -1 && empty->textLength == 0 && empty->capacity == 0 && empty->text()[0] == '\0',
                      "the shared empty representation is intact");
    }

    checks.startCase("the_last_of_several_owners_frees_the_block_once");
    {
        const HeapWatch heap(checks);
        // Made with `new` so that it can be destroyed in the middle of the case, while the two
        // strings that share its block are still in use.
        SkString* first = new SkString("shared");
        {
            SkString second(*first);
            SkString third;
            // `third` leaves the shared empty representation, which counts no owners, and becomes
            // the block's third: `first`, `second` and `third`. Deleting `first` brings the count
            // to 2, and the end of the inner block brings it to 0 and causes the one free.
            third = second;
            checks.expectEqual(first->data()->refCount, 3, "count of three owners");
            delete first;  // the string that made the block is not the last to go
            checks.expectEqual(heap.frees(), 0, "frees while two own it");
            checks.expectEqual(third.data()->refCount, 2, "count of two owners");
            checks.expectText(third.text(), "shared", "text");
        }
        checks.expectEqual(heap.allocations(), 1, "allocations");
        checks.expectEqual(heap.frees(), 1, "frees");
        checks.expectEqual(heap.liveBlocks(), 0, "live blocks");
    }
}

// --- When skHeap has no block ----------------------------------------------------------------------

// Whether `s` is exactly as `before` was: the same characters, header and text.
struct Snapshot {
    // Keeps the address of the characters and copies of the header and the text. The copies
    // matter: through a pointer to the live header, a changed count would be compared with itself.
    explicit Snapshot(const SkString& s) : chars(s.text()), header(*s.data()) {
        std::snprintf(text, sizeof text, "%s", s.text());
    }
    const char* chars;
    SkStringData header;
    // Holds 63 characters and the terminator; snprintf cuts what is longer. A case's prepared text
    // has to stay within that, or the comparison in expectSame would be with a shortened text.
    char text[64];
};

void expectSame(Checks& checks, const SkString& s, const Snapshot& before, const char* whose) {
    char what[96];
    std::snprintf(what, sizeof what, "%s: the same characters", whose);
    // Compares addresses, not contents: a string moved to another block with equal text fails
    // here.
    checks.expect(s.text() == before.chars, what);
    std::snprintf(what, sizeof what, "%s: the same text", whose);
    checks.expectText(s.text(), before.text, what);
    std::snprintf(what, sizeof what, "%s: the same header", whose);
    // The count is part of the comparison, so an operation that gave up its share of a block
    // before it had a new one would be noticed even where the text still reads the same.
    checks.expect(s.data()->refCount == before.header.refCount && s.data()->textLength == before.header.textLength &&
                      s.data()->capacity == before.header.capacity,
                  what);
}

void runExhaustionCases(Checks& checks) {
    for (const cases::ExhaustionCase& c : cases::kExhaustionCases) {
        checks.startCase(c.name);
        const HeapWatch heap(checks);
        SkString subject;
        SkString coOwner;
        c.prepare(subject, coOwner);
        const Snapshot before(subject);
        const Snapshot coOwnerBefore(coOwner);
        // Taken after `prepare`, whose own blocks are already in the watch's figures. What the
        // operation does is measured against these two values, not against zero.
        const std::int64_t blocksBefore = heap.liveBlocks();
        const std::int64_t allocationsBefore = heap.allocations();
        // Armed only once the strings and their snapshots are ready and ended right after the
        // operation, so the operation is the only thing that meets the refusal.
        oxutFailAllocation(&skHeap, 1, true);
        c.operation(subject);
        oxutFailAllocation(&skHeap, 0);
        // One refusal and not two: the operation gives up when it gets no block and does not ask
        // again.
        checks.expectEqual(heap.refused(), 1, "the operation asked for a block exactly once");
        checks.expectEqual(heap.allocations(), allocationsBefore, "allocations");
        checks.expectEqual(heap.liveBlocks(), blocksBefore, "live blocks");
        expectSame(checks, subject, before, "the subject");
        expectSame(checks, coOwner, coOwnerBefore, "the co-owner");
    }
    for (const cases::AssignCase& c : cases::kAssignCases) {
        checks.startCase(c.name);
        const HeapWatch heap(checks);
        SkString subject;
        // A null `before` leaves the string as constructed, on the shared empty representation.
        // Otherwise the text is stored while skHeap still gives blocks.
        if (c.before != nullptr) checks.expect(subject.assign(c.before), "the text beforehand");
        char before[64];
        // A copy, because assign may write over the very block that subject.text() points into.
        std::snprintf(before, sizeof before, "%s", subject.text());
        oxutFailAllocation(&skHeap, 1, true);
        // Storing can succeed even under the refusal, when no new block is needed, as for a text
        // that fits a block the string owns alone. The row says which outcome is due.
        const bool stored = subject.assign(c.text);
        oxutFailAllocation(&skHeap, 0);
        checks.expect(stored == c.stored, c.stored ? "assign stored the text" : "assign says it did not");
        // A stored null reads as an empty text; a text that was not stored must leave the earlier
        // one in place.
        checks.expectText(subject.text(), stored ? (c.text != nullptr ? c.text : "") : before, "the text afterwards");
    }
    checks.startCase("a_string_from_a_text_stays_empty");
    {
        const HeapWatch heap(checks);
        // Armed before the string is constructed, as the constructor itself asks for the block. It
        // has no result to report a failure with, so the empty string is the only sign of it.
        oxutFailAllocation(&skHeap, 1);
        const SkString s("abc");
        checks.expectEqual(heap.refused(), 1, "refused allocations");
        checks.expect(s.isEmpty(), "empty");
        checks.expect(SkString::isSharedEmpty(s.data()), "on the shared empty representation");
        checks.expectEqual(heap.liveBlocks(), 0, "live blocks");
    }
}

}  // namespace

// The child of the stray-write case enters here too and is sent to strayWrite before runSuites can
// read its argument as a suite's name. In the parent the module's state stays attached until the
// suites are done, and the number of failures becomes the exit code, 0 when everything passed.
int main(int argc, char** argv) {
    // What the library entry does for the loaded module.
    moduleStateAttach();
    if (argc > 1 && std::strcmp(argv[1], kStrayWriteArgument) == 0) return strayWrite();
    const Suite suites[] = {{"codec", runCodecCases},
                            {"strings", runStringCases},
                            {"sharing", runSharingCases},
                            {"exhaustion", runExhaustionCases}};
    const int failures = runSuites(argc, argv, suites);
    moduleStateDetach();
    return failures;
}
