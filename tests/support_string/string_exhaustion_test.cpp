// SkString when skHeap cannot supply a block: every operation that needs one leaves the string
// (and the strings sharing its block) as it was, and nothing leaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "host_controls/controls.h"
#include "support/string.h"
#include "string_heap_fixture.h"
#include "testing/cases/string_cases.h"

// Rows print as their names; GoogleTest finds the printers beside the rows' types.
namespace cases {

void PrintTo(const ExhaustionCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const AssignCase& c, std::ostream* out) { *out << c.name; }

}  // namespace cases

namespace {

using cases::ExhaustionCase;

// Keeps the text's address as well as copies of the header and the characters. The address shows
// whether the block was replaced, the copies whether it was changed in place.
struct Snapshot {
    const char* chars;
    SkStringData header;
    std::string text;

    explicit Snapshot(const SkString& s) : chars(s.text()), header(*s.data()), text(s.text()) {}
};

void expectSame(const SkString& s, const Snapshot& before) {
    // Both sides are char pointers, so this compares addresses; the next line compares the
    // characters, because its right side is a std::string.
    EXPECT_EQ(s.text(), before.chars);
    EXPECT_EQ(s.text(), before.text);
    EXPECT_EQ(s.data()->refCount, before.header.refCount);
    EXPECT_EQ(s.data()->textLength, before.header.textLength);
    EXPECT_EQ(s.data()->capacity, before.header.capacity);
}

class SkStringExhaustion : public StringHeapTest,
                           public ::testing::WithParamInterface<ExhaustionCase> {};

TEST_P(SkStringExhaustion, TheStringStaysAsItWasAndNothingLeaks) {
    SkString subject;
    SkString coOwner;
    GetParam().prepare(subject, coOwner);
    const Snapshot before(subject);
    const Snapshot coOwnerBefore(coOwner);
    // The counts are taken after prepare, whose own allocations must not be charged to the
    // operation.
    const std::int64_t blocksBefore = liveBlocks();
    const std::int64_t allocationsBefore = allocations();

    // Later requests are to fail too, so an operation that tried again could not succeed
    // unnoticed; it would show as a second refusal.
    oxutFailAllocation(heap, 1, true);
    GetParam().operation(subject);
    // Disarmed before the checks. refused() is read afterwards, so its count has to outlast the
    // disarming.
    oxutFailAllocation(heap, 0);

    EXPECT_EQ(refused(), 1) << "the operation asked for a block exactly once";
    // A refused request is expected in refused() alone; allocations() counts the blocks really
    // supplied.
    EXPECT_EQ(allocations(), allocationsBefore);
    EXPECT_EQ(liveBlocks(), blocksBefore);
    expectSame(subject, before);
    expectSame(coOwner, coOwnerBefore);
}

// The row's name becomes part of the test's name, so names in the table must be unique and made of
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Operations, SkStringExhaustion, ::testing::ValuesIn(cases::kExhaustionCases),
    [](const ::testing::TestParamInfo<ExhaustionCase>& info) { return std::string(info.param.name); });

// assign() tells whether the text was stored: only a block that cannot be had makes it false.
using cases::AssignCase;

class SkStringAssignUnderExhaustion : public StringHeapTest,
                                      public ::testing::WithParamInterface<AssignCase> {};

TEST_P(SkStringAssignUnderExhaustion, ReportsWhetherTheTextWasStored) {
    const AssignCase& c = GetParam();
    SkString subject;
    // A null before stands for a string that was never assigned. Otherwise the first text is
    // stored while the heap still works, so that a refusal has something to preserve.
    if (c.before != nullptr) {
        ASSERT_TRUE(subject.assign(c.before));
    }
    // A std::string copy, because the pointer from text() need not stay valid through the assign
    // below.
    const std::string before = subject.text();

    oxutFailAllocation(heap, 1, true);
    const bool stored = subject.assign(c.text);
    oxutFailAllocation(heap, 0);

    EXPECT_EQ(stored, c.stored);
    // A stored text must read back as given, with null counting as empty; std::string cannot be
    // built from a null pointer, so the inner choice is needed. A text that was not stored must
    // leave the old one.
    EXPECT_EQ(subject.text(), stored ? std::string(c.text != nullptr ? c.text : "") : before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SkStringAssignUnderExhaustion, ::testing::ValuesIn(cases::kAssignCases),
    [](const ::testing::TestParamInfo<AssignCase>& info) { return std::string(info.param.name); });

using SkStringExhaustionOnConstruction = StringHeapTest;

TEST_F(SkStringExhaustionOnConstruction, AStringFromATextStaysEmpty) {
    // Only the next request is armed and the constructor uses it up, so no disarming follows. A
    // constructor has no result to report the refusal with; it shows in the string being the
    // shared empty one, which owns no block.
    oxutFailAllocation(heap, 1);
    const SkString s("abc");
    EXPECT_EQ(refused(), 1);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(SkString::isSharedEmpty(s.data()));
    EXPECT_EQ(liveBlocks(), 0);
}

}  // namespace
