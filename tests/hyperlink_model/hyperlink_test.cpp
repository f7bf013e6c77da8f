// OxDbHyperlinkImpl: its texts and level, copying, and the display text with its sharing and
// lifetime.
#include "hyperlink/hyperlink_impl.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_controls/controls.h"
#include "support/heap.h"
#include "testing/cases/hyperlink_cases.h"

// Rows print as their names; GoogleTest finds the printers beside the rows' types.
namespace cases {

void PrintTo(const TextField& field, std::ostream* out) { *out << field.name; }
// A failing row shows its three input texts and the display text expected of them, so it can be
// read without opening the table of cases.
void PrintTo(const DisplayCase& c, std::ostream* out) {
    *out << c.name << " {name \"" << c.linkName << "\", description \"" << c.description << "\", subLocation \""
         << c.subLocation << "\"} -> \"" << c.display << "\"";
}

}  // namespace cases

namespace {

// Passes null on when creation fails, so callers get an empty pointer rather than a crash in the
// setters. The texts go in by field order: name, description, sub-location.
std::unique_ptr<OxDbHyperlinkImpl> makeHyperlink(const char* name, const char* description,
                                                 const char* subLocation, std::int32_t level = 0) {
    std::unique_ptr<OxDbHyperlinkImpl> hyperlink(createHyperlink());
    if (hyperlink != nullptr) {
        hyperlink->setName(name);
        hyperlink->setDescription(description);
        hyperlink->setSubLocation(subLocation);
        hyperlink->setNestingLevel(level);
    }
    return hyperlink;
}

// The count covers the whole heap, including a block the shared display string may still hold from
// an earlier test. Tests therefore compare it with an earlier reading and never with a fixed
// number.
std::int64_t liveTextBlocks() { return skHeap.stats().liveBlocks; }

TEST(HyperlinkTest, NewHyperlinkIsEmptyOutermostAndAllocatesNoText) {
    const std::int64_t before = liveTextBlocks();
    std::unique_ptr<OxDbHyperlink> hyperlink(createHyperlink());
    ASSERT_NE(hyperlink, nullptr);
    // Checked before displayString is called, since that call may give back the block an earlier
    // display text left behind and so change the count.
    EXPECT_EQ(liveTextBlocks(), before);
    ASSERT_NE(hyperlink->name(), nullptr);
    ASSERT_NE(hyperlink->description(), nullptr);
    ASSERT_NE(hyperlink->subLocation(), nullptr);
    EXPECT_STREQ(hyperlink->name(), "");
    EXPECT_STREQ(hyperlink->description(), "");
    EXPECT_STREQ(hyperlink->subLocation(), "");
    const char* display = hyperlink->displayString();
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display, "");
    EXPECT_EQ(hyperlink->nestingLevel(), 0);
    EXPECT_TRUE(hyperlink->isOutermost());
}

using cases::TextField;

class HyperlinkTextFieldTest : public ::testing::TestWithParam<TextField> {
protected:
    // The row carries a setter and a getter as member pointers, so one test body runs against each
    // text field in turn.
    void set(const char* text) { (hyperlink.get()->*GetParam().set)(text); }
    const char* get() const { return (hyperlink.get()->*GetParam().get)(); }

    std::unique_ptr<OxDbHyperlink> hyperlink{createHyperlink()};
};

TEST_P(HyperlinkTextFieldTest, SetterCopiesTheCallersText) {
    char buffer[] = "alpha";
    set(buffer);
    // Writing over the caller's buffer after the call shows whether the setter took the characters
    // or only the pointer: a kept pointer would now read "Xlpha".
    buffer[0] = 'X';
    EXPECT_STREQ(get(), "alpha");
    EXPECT_NE(get(), static_cast<const char*>(buffer));
}

// The second text is shorter on purpose: characters of the first left behind it would show in the
// comparison.
TEST_P(HyperlinkTextFieldTest, SetterReplacesAnEarlierText) {
    set("a longer first text");
    set("short");
    EXPECT_STREQ(get(), "short");
}

TEST_P(HyperlinkTextFieldTest, NullStoresTheEmptyTextWithoutAllocating) {
    const std::int64_t before = liveTextBlocks();
    set(nullptr);
    ASSERT_NE(get(), nullptr);
    EXPECT_STREQ(get(), "");
    EXPECT_EQ(liveTextBlocks(), before);

    set("something");
    set(nullptr);
    ASSERT_NE(get(), nullptr);
    EXPECT_STREQ(get(), "");
    // "something" may take one block. After the null the field may either keep that block or give
    // it back, so both before and before + 1 pass.
    EXPECT_LE(liveTextBlocks(), before + 1);
}

TEST_P(HyperlinkTextFieldTest, OnlyThatFieldChanges) {
    set("value");
    // Counts fields instead of naming one, so the same body serves each row: one field must read
    // "value" and the other two must still be empty.
    int setFields = 0;
    for (const char* text : {hyperlink->name(), hyperlink->description(), hyperlink->subLocation()}) {
        if (std::strcmp(text, "value") == 0) ++setFields;
        else EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(setFields, 1);
}

// The row's name becomes part of the test's name, so GoogleTest needs it to be unique within the
// table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, HyperlinkTextFieldTest, ::testing::ValuesIn(cases::kTextFields),
    [](const ::testing::TestParamInfo<TextField>& info) { return std::string(info.param.name); });

TEST(HyperlinkTest, NestingLevelAndOutermost) {
    for (const cases::NestingLevelCase& c : cases::kNestingLevelCases) {
        std::unique_ptr<OxDbHyperlinkImpl> hyperlink(createHyperlink());
        hyperlink->setNestingLevel(c.level);
        // Only the level is set here. The outermost answer has to follow from it, as there is no
        // separate call that sets it.
        EXPECT_EQ(hyperlink->nestingLevel(), c.level);
        EXPECT_EQ(hyperlink->isOutermost(), c.outermost) << "level " << c.level;
    }
}

TEST(HyperlinkTest, AssignFromCopiesAllFourAndStaysIndependent) {
    std::unique_ptr<OxDbHyperlinkImpl> source = makeHyperlink("X", "Y", "Z", 2);
    // The target starts with other values in all four fields, so a field that assignFrom skipped
    // would keep its old value and fail below.
    std::unique_ptr<OxDbHyperlinkImpl> copy = makeHyperlink("old name", "old description", "old sub", 5);
    copy->assignFrom(source.get());
    EXPECT_STREQ(copy->name(), "X");
    EXPECT_STREQ(copy->description(), "Y");
    EXPECT_STREQ(copy->subLocation(), "Z");
    EXPECT_EQ(copy->nestingLevel(), 2);
    // Both sides are plain char pointers, so this compares addresses, not characters: equal texts
    // in one common block would fail.
    EXPECT_NE(copy->name(), source->name()) << "the copy holds characters of its own";

    source->setName("changed");
    source->setDescription("changed");
    source->setSubLocation("changed");
    source->setNestingLevel(7);
    EXPECT_STREQ(copy->name(), "X");
    EXPECT_STREQ(copy->description(), "Y");
    EXPECT_STREQ(copy->subLocation(), "Z");
    EXPECT_EQ(copy->nestingLevel(), 2);

    // With the source gone, a copy that still pointed into its storage would be reading freed
    // memory here.
    source.reset();
    EXPECT_STREQ(copy->name(), "X");
}

// A source of another kind: assignFrom asks it through its own operations, in field order.
class RecordingHyperlink : public OxDbHyperlink {
public:
    const char* name() const override { calls.push_back("name"); return "N"; }
    void setName(const char*) override {}
    const char* description() const override { calls.push_back("description"); return "D"; }
    void setDescription(const char*) override {}
    const char* subLocation() const override { calls.push_back("subLocation"); return "S"; }
    void setSubLocation(const char*) override {}
    const char* displayString() const override { calls.push_back("displayString"); return ""; }
    bool isOutermost() const override { calls.push_back("isOutermost"); return false; }
    std::int32_t nestingLevel() const override { calls.push_back("nestingLevel"); return 4; }

    // Mutable because the const getters write to it. displayString and isOutermost log their calls
    // too, so if assignFrom used either, the exact list expected of it would no longer match.
    mutable std::vector<std::string> calls;
};

TEST(HyperlinkTest, AssignFromReadsAnyHyperlinkThroughItsOperations) {
    RecordingHyperlink source;
    std::unique_ptr<OxDbHyperlinkImpl> copy(createHyperlink());
    copy->assignFrom(&source);
    EXPECT_EQ(source.calls, (std::vector<std::string>{"name", "description", "subLocation", "nestingLevel"}));
    EXPECT_STREQ(copy->name(), "N");
    EXPECT_STREQ(copy->description(), "D");
    EXPECT_STREQ(copy->subLocation(), "S");
    EXPECT_EQ(copy->nestingLevel(), 4);
}

TEST(HyperlinkTest, AssignFromNullChangesNothing) {
    std::unique_ptr<OxDbHyperlinkImpl> hyperlink = makeHyperlink("X", "Y", "Z", 2);
    const char* name = hyperlink->name();
    hyperlink->assignFrom(nullptr);
    // Compares addresses: null must leave even the stored block in place, not just an equal text.
    EXPECT_EQ(hyperlink->name(), name);
    EXPECT_STREQ(hyperlink->name(), "X");
    EXPECT_STREQ(hyperlink->description(), "Y");
    EXPECT_STREQ(hyperlink->subLocation(), "Z");
    EXPECT_EQ(hyperlink->nestingLevel(), 2);
}

// A copy that could not take every text says so: the texts needing a block are refused.
TEST(HyperlinkTest, AssignFromAndAssignTextsReportATextTheyCouldNotCopy) {
    std::unique_ptr<OxDbHyperlinkImpl> source = makeHyperlink("X", "Y", "Z", 2);
    for (const cases::CopyFailureCase& c : cases::kCopyFailureCases) {
        std::unique_ptr<OxDbHyperlinkImpl> copy(createHyperlink());
        std::unique_ptr<OxDbHyperlinkImpl> texts(createHyperlink());
        // Armed only after both targets exist, so that making them cannot use up the failure meant
        // for the copy.
        oxutFailAllocation(&skHeap, c.failAt);
        const bool copiedFrom = copy->assignFrom(source.get());
        // Armed afresh, so that assignTexts meets the failure at the same count as assignFrom did,
        // whatever the first call used up.
        oxutFailAllocation(&skHeap, c.failAt);
        const bool copiedTexts = texts->assignTexts("X", "Y", "Z");
        // Disarmed before the checks and the next row, so the failure cannot reach allocations
        // that are not under test.
        oxutFailAllocation(&skHeap, 0);
        EXPECT_EQ(copiedFrom, c.copied) << c.name;
        EXPECT_EQ(copiedTexts, c.copied) << c.name;
        if (c.copied) {
            EXPECT_STREQ(copy->subLocation(), "Z");
            EXPECT_STREQ(texts->subLocation(), "Z");
        }
    }
    // Empty texts need no block.
    std::unique_ptr<OxDbHyperlinkImpl> empty(createHyperlink());
    // With allocation refused, success shows that neither "" nor null asks the heap for a block.
    oxutFailAllocation(&skHeap, 1, true);
    EXPECT_TRUE(empty->assignTexts("", nullptr, ""));
    oxutFailAllocation(&skHeap, 0);
}

// A display text that cannot be made is the empty text, never the text shown before it.
TEST(HyperlinkTest, DisplayTextThatFindsNoMemoryIsEmpty) {
    std::unique_ptr<OxDbHyperlinkImpl> before = makeHyperlink("earlier", "", "shown first");
    std::unique_ptr<OxDbHyperlinkImpl> formatted = makeHyperlink("N", "", "S");
    // This call leaves a 21-character text in the shared display string, and the steps below
    // depend on that block being there.
    ASSERT_STREQ(before->displayString(), "earlier - shown first");
    oxutFailAllocation(&skHeap, 1, true);
    // Copied into a std::string at once, because the returned pointer leads to the shared text,
    // which a later displayString call replaces.
    const std::string display = formatted->displayString();
    oxutFailAllocation(&skHeap, 0);
    // The block of "earlier - shown first" is large enough for "N - S": it is used again.
    EXPECT_EQ(display, "N - S");

    // The text would be 13 + 3 + 21 = 37 characters, too long for the block that held 21, so a new
    // block is needed and refused. The result must then be empty, not the "N - S" still shown from
    // before.
    std::unique_ptr<OxDbHyperlinkImpl> longer = makeHyperlink("a longer name", "", "a longer sub-location");
    oxutFailAllocation(&skHeap, 1, true);
    const std::string refused = longer->displayString();
    oxutFailAllocation(&skHeap, 0);
    EXPECT_EQ(refused, "");
}

// The display text, and which field's block the display string then shares.
using cases::DisplayCase;
using cases::Shares;

class DisplayStringTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayStringTest, FollowsTheRuleAndSharesTheFieldsBlock) {
    const DisplayCase& c = GetParam();
    std::unique_ptr<OxDbHyperlinkImpl> hyperlink = makeHyperlink(c.linkName, c.description, c.subLocation);
    const char* display = hyperlink->displayString();
    EXPECT_STREQ(display, c.display);
    // The returned pointer is the text of the one shared display string, not storage of the
    // hyperlink, so a later request on another hyperlink replaces it.
    EXPECT_EQ(display, sharedDisplayString.text());

    const char* field = nullptr;
    switch (c.shares) {
        case Shares::kNothing: break;
        case Shares::kName: field = hyperlink->name(); break;
        case Shares::kDescription: field = hyperlink->description(); break;
        case Shares::kSubLocation: field = hyperlink->subLocation(); break;
    }
    if (field != nullptr) {
        EXPECT_EQ(display, field) << "the display string shares the field's block";
        // One reference belongs to the hyperlink's field and one to the display string. A third
        // holder would mean a reference that was never given back.
        EXPECT_EQ(sharedDisplayString.data()->refCount, 2);
    } else if (*c.display == '\0') {
        // An empty display text has no field block to share, so only the absence of sharing is
        // checked and not a reference count.
        EXPECT_FALSE(sharedDisplayString.isShared());
    } else {
        EXPECT_EQ(sharedDisplayString.data()->refCount, 1) << "a block of its own";
        EXPECT_NE(display, hyperlink->name());
        EXPECT_NE(display, hyperlink->subLocation());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DisplayStringTest, ::testing::ValuesIn(cases::kDisplayCases),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST(DisplayStringLifetimeTest, TextOutlivesChangesAndDeletionOfItsHyperlink) {
    std::unique_ptr<OxDbHyperlinkImpl> first = makeHyperlink("", "first", "");
    const char* display = first->displayString();
    // The block counts once here although it has two holders. Changing the description adds a
    // block for "changed", and deleting the hyperlink gives that one back, so the count ends where
    // it started with "first" held by the display string alone.
    const std::int64_t blocks = liveTextBlocks();  // "first", held by the field and the display

    first->setDescription("changed");
    EXPECT_STREQ(display, "first");
    EXPECT_STREQ(first->description(), "changed");
    first.reset();
    EXPECT_STREQ(display, "first");
    EXPECT_EQ(sharedDisplayString.text(), display);
    EXPECT_EQ(sharedDisplayString.data()->refCount, 1);
    EXPECT_EQ(liveTextBlocks(), blocks);

    // The next display request replaces the text and gives the old block back.
    std::unique_ptr<OxDbHyperlinkImpl> second = makeHyperlink("", "second", "");
    EXPECT_STREQ(second->displayString(), "second");
    EXPECT_STREQ(sharedDisplayString.text(), "second");
    // "second" added one block when the field was set, and the display request dropped the last
    // reference to "first": one more and one less leaves the count unchanged.
    EXPECT_EQ(liveTextBlocks(), blocks) << "\"first\" is given back, \"second\" is shared";
    second.reset();
    EXPECT_STREQ(sharedDisplayString.text(), "second");
    EXPECT_EQ(liveTextBlocks(), blocks);
}

// The formatted text is written into a block of the display string's own, never into the
// field block it shared before.
TEST(DisplayStringLifetimeTest, FormattingAfterSharingLeavesTheSharedFieldAlone) {
    // "N - S" would fit into the block of "kept description", so size alone does not prevent its
    // reuse. What must prevent it is the field's reference: a block may be written over only while
    // the display string is its sole holder.
    std::unique_ptr<OxDbHyperlinkImpl> described = makeHyperlink("", "kept description", "");
    std::unique_ptr<OxDbHyperlinkImpl> formatted = makeHyperlink("N", "", "S");
    const char* shared = described->displayString();
    // The rest proves nothing unless the block is really shared at this point, so the test stops
    // here if it is not.
    ASSERT_EQ(shared, described->description());
    EXPECT_STREQ(formatted->displayString(), "N - S");
    EXPECT_STREQ(described->description(), "kept description");
    EXPECT_EQ(described->description(), shared);
}

}  // namespace
