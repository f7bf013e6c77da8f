// The hyperlink, its display text, the collection and the growable array in this ABI, the
// module's code linked into the program: the rows of testing/cases/hyperlink_cases.h and the
// behaviours the GoogleTest suites of the other builds show, with skHeap's accounting and the
// C allocator watched through the hook (harness/allocation_hook.h).
//   msvc_hyperlink_model_cases [hyperlinks|displays|collections|arrays]
#include <cstdio>
#include <cstring>

#include "allocation_hook.h"
#include "checks.h"
#include "host_controls/controls.h"
#include "hyperlink/array.h"
#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink_impl.h"
#include "shell/module_state.h"
#include "support/heap.h"
#include "testing/cases/hyperlink_cases.h"
#include "values.h"

namespace {

// Counts the live blocks of skHeap, where the texts are kept. The hyperlink objects come from
// operator new and do not show here, so a difference between two readings is a number of texts.
std::int64_t liveTextBlocks() { return skHeap.stats().liveBlocks; }

// Returns the implementation type, because the nesting level is set through it. The caller owns
// the result; it is null when no hyperlink could be made. Empty texts take no block, so callers
// that count blocks pass "" for the fields they do not want counted.
OxDbHyperlinkImpl* makeHyperlink(const char* name, const char* description, const char* subLocation,
                                 std::int32_t level = 0) {
    OxDbHyperlinkImpl* hyperlink = createHyperlink();
    if (hyperlink != nullptr) {
        hyperlink->setName(name);
        hyperlink->setDescription(description);
        hyperlink->setSubLocation(subLocation);
        hyperlink->setNestingLevel(level);
    }
    return hyperlink;
}

// --- The hyperlink -------------------------------------------------------------------------------

void runNewHyperlink(Checks& checks) {
    checks.startCase("new_hyperlink_is_empty_outermost_and_allocates_no_text");
    // Read before the hyperlink is made, so that a text block taken by its construction would show
    // as well as one taken by the getters.
    const std::int64_t before = liveTextBlocks();
    OxDbHyperlink* hyperlink = createHyperlink();
    if (!checks.expect(hyperlink != nullptr, "a hyperlink")) return;
    checks.expectEqual(liveTextBlocks(), before, "text blocks");
    checks.expectText(hyperlink->name(), "", "name");
    checks.expectText(hyperlink->description(), "", "description");
    checks.expectText(hyperlink->subLocation(), "", "sub-location");
    checks.expectText(hyperlink->displayString(), "", "display text");
    checks.expectEqual(hyperlink->nestingLevel(), 0, "level");
    checks.expect(hyperlink->isOutermost(), "outermost");
    delete hyperlink;
}

// Runs the same steps on every text field. Each row carries a setter and a getter as member
// pointers, so a new field needs just a new row.
void runTextFields(Checks& checks) {
    char name[64];
    for (const cases::TextField& field : cases::kTextFields) {
        std::snprintf(name, sizeof name, "text_field_%s", field.name);
        checks.startCase(name);
        OxDbHyperlink* h = createHyperlink();
        // Both lambdas capture `h` by reference. They follow it when it is deleted and assigned
        // anew below, so every later call reaches the current hyperlink.
        auto set = [&](const char* text) { (h->*field.set)(text); };
        auto get = [&]() { return (h->*field.get)(); };

        char buffer[] = "alpha";
        set(buffer);
        // Had the setter kept the caller's pointer, the field would now read "Xlpha".
        buffer[0] = 'X';
        checks.expectText(get(), "alpha", "the setter copies the caller's text");
        checks.expect(get() != buffer, "the field holds characters of its own");

        set("a longer first text");
        set("short");
        checks.expectText(get(), "short", "the setter replaces an earlier text");

        delete h;
        // A new hyperlink is needed here: the earlier one already held a block, which would hide
        // whether storing null in an untouched field allocates.
        h = createHyperlink();
        const std::int64_t before = liveTextBlocks();
        set(nullptr);
        checks.expectText(get(), "", "null stores the empty text");
        checks.expectEqual(liveTextBlocks(), before, "null allocates nothing");
        set("something");
        set(nullptr);
        checks.expectText(get(), "", "null after a text stores the empty text");
        // The implementation may keep the block of "something" for later use or give it back; both
        // are accepted, a second block is not.
        checks.expect(liveTextBlocks() <= before + 1, "null after a text keeps one block at most");
        delete h;

        h = createHyperlink();
        set("value");
        // Counting over all three getters catches a setter that writes more than its own field. A
        // text that is neither "value" nor empty fails in the other branch.
        int setFields = 0;
        for (const char* text : {h->name(), h->description(), h->subLocation()}) {
            if (std::strcmp(text, "value") == 0) {
                ++setFields;
            } else {
                checks.expectText(text, "", "the other fields stay empty");
            }
        }
        checks.expectEqual(setFields, 1, "fields holding the text");
        delete h;
    }
}

// Sets each level of the rows and compares both the level read back and the answer derived from
// it, so the two cannot drift apart unnoticed.
void runNestingLevels(Checks& checks) {
    checks.startCase("nesting_level_and_outermost");
    char what[64];
    for (const cases::NestingLevelCase& c : cases::kNestingLevelCases) {
        OxDbHyperlinkImpl* h = createHyperlink();
        h->setNestingLevel(c.level);
        std::snprintf(what, sizeof what, "level %ld", static_cast<long>(c.level));
        checks.expectEqual(h->nestingLevel(), c.level, what);
        checks.expect(h->isOutermost() == c.outermost, c.outermost ? "outermost" : "not outermost");
        delete h;
    }
}

// A source of another kind: assignFrom asks it through its own operations, in field order.
class RecordingHyperlink : public OxDbHyperlink {
public:
    const char* name() const override { return note("name", "N"); }
    void setName(const char*) override {}
    const char* description() const override { return note("description", "D"); }
    void setDescription(const char*) override {}
    const char* subLocation() const override { return note("subLocation", "S"); }
    void setSubLocation(const char*) override {}
    const char* displayString() const override { return note("displayString", ""); }
    bool isOutermost() const override {
        note("isOutermost", "");
        return false;
    }
    std::int32_t nestingLevel() const override {
        note("nestingLevel", "");
        // Differs from the level 0 of a new hyperlink, so that a level which was not copied shows.
        return 4;
    }

    // The operations are const in the interface, so the record of calls has to be mutable to be
    // written from them.
    mutable const char* calls[16];
    mutable int count = 0;

private:
    // Records the name of the call and hands back the text it was given. The count goes on after
    // the sixteenth call although no more names are stored, so a surplus of calls is still seen.
    const char* note(const char* call, const char* result) const {
        if (count < 16) calls[count] = call;
        ++count;
        return result;
    }
};

void runAssignFrom(Checks& checks) {
    checks.startCase("assign_from_copies_all_four_and_stays_independent");
    OxDbHyperlinkImpl* source = makeHyperlink("X", "Y", "Z", 2);
    // The copy starts with other texts and another level, so each field that assignFrom left alone
    // would keep an old value and fail its check.
    OxDbHyperlinkImpl* copy = makeHyperlink("old name", "old description", "old sub", 5);
    copy->assignFrom(source);
    checks.expectText(copy->name(), "X", "name");
    checks.expectText(copy->description(), "Y", "description");
    checks.expectText(copy->subLocation(), "Z", "sub-location");
    checks.expectEqual(copy->nestingLevel(), 2, "level");
    // Equal texts at different addresses show that the block was copied and not shared, which the
    // changes to the source below then confirm.
    checks.expect(copy->name() != source->name(), "the copy holds characters of its own");
    source->setName("changed");
    source->setDescription("changed");
    source->setSubLocation("changed");
    source->setNestingLevel(7);
    checks.expectText(copy->name(), "X", "name after the source changed");
    checks.expectText(copy->description(), "Y", "description after the source changed");
    checks.expectText(copy->subLocation(), "Z", "sub-location after the source changed");
    checks.expectEqual(copy->nestingLevel(), 2, "level after the source changed");
    delete source;
    // Read after the source is gone, since a text that still belonged to it would have been given
    // back with it.
    checks.expectText(copy->name(), "X", "name after the source went");
    delete copy;

    checks.startCase("assign_from_reads_any_hyperlink_through_its_operations");
    RecordingHyperlink recording;
    copy = createHyperlink();
    copy->assignFrom(&recording);
    const char* const due[] = {"name", "description", "subLocation", "nestingLevel"};
    // The count is compared first, so no unset entry of `calls` is read. A question to
    // displayString or isOutermost would make it 5 and fail, though neither is in the list.
    bool same = recording.count == 4;
    for (int i = 0; same && i < 4; ++i) same = std::strcmp(recording.calls[i], due[i]) == 0;
    checks.expect(same, "name, description, subLocation, nestingLevel asked, in that order, once each");
    checks.expectText(copy->name(), "N", "name");
    checks.expectText(copy->description(), "D", "description");
    checks.expectText(copy->subLocation(), "S", "sub-location");
    checks.expectEqual(copy->nestingLevel(), 4, "level");
    delete copy;

    checks.startCase("assign_from_null_changes_nothing");
    OxDbHyperlinkImpl* h = makeHyperlink("X", "Y", "Z", 2);
    // The address is kept and not the text: an implementation that stored the same name again in
    // another block would pass a comparison of texts but not this one.
    const char* name = h->name();
    h->assignFrom(nullptr);
    checks.expect(h->name() == name, "the name's block stays");
    checks.expectText(h->name(), "X", "name");
    checks.expectText(h->description(), "Y", "description");
    checks.expectText(h->subLocation(), "Z", "sub-location");
    checks.expectEqual(h->nestingLevel(), 2, "level");
    delete h;
}

// A copy that could not take every text says so: the texts needing a block are refused.
void runCopyFailures(Checks& checks) {
    OxDbHyperlinkImpl* source = makeHyperlink("X", "Y", "Z", 2);
    for (const cases::CopyFailureCase& c : cases::kCopyFailureCases) {
        checks.startCase(c.name);
        OxDbHyperlinkImpl* copy = createHyperlink();
        OxDbHyperlinkImpl* texts = createHyperlink();
        // The failure is armed again before the second copy, so that assignFrom and assignTexts
        // both start from the same c.failAt. Passing 0 afterwards ends it before anything is
        // checked.
        oxutFailAllocation(&skHeap, c.failAt);
        const bool copiedFrom = copy->assignFrom(source);
        oxutFailAllocation(&skHeap, c.failAt);
        const bool copiedTexts = texts->assignTexts("X", "Y", "Z");
        oxutFailAllocation(&skHeap, 0);
        checks.expect(copiedFrom == c.copied, c.copied ? "assignFrom copied every text" : "assignFrom says it did not");
        checks.expect(copiedTexts == c.copied, c.copied ? "assignTexts copied every text" : "assignTexts says it did not");
        if (c.copied) {
            // The sub-location is the last text to be copied, so it is the one that shows the copy
            // went through to the end.
            checks.expectText(copy->subLocation(), "Z", "assignFrom's last text");
            checks.expectText(texts->subLocation(), "Z", "assignTexts's last text");
        }
        delete copy;
        delete texts;
    }
    delete source;
    checks.startCase("empty_texts_need_no_block");
    OxDbHyperlinkImpl* empty = createHyperlink();
    // Armed after the hyperlink was made, so the refusal concerns the texts alone. A copy that
    // took a block even for an empty text would report failure here.
    oxutFailAllocation(&skHeap, 1, true);
    checks.expect(empty->assignTexts("", nullptr, ""), "empty and null texts are copied with no block");
    oxutFailAllocation(&skHeap, 0);
    delete empty;
}

// A display text that cannot be made is the empty text, never the text shown before it.
void runDisplayWithoutMemory(Checks& checks) {
    checks.startCase("display_text_that_finds_no_memory_is_empty");
    // Both fields have a text, so the display text has to be formatted into a block of the display
    // string's own. Its 21 characters set the size that the next two requests are measured
    // against.
    OxDbHyperlinkImpl* before = makeHyperlink("earlier", "", "shown first");
    OxDbHyperlinkImpl* formatted = makeHyperlink("N", "", "S");
    checks.expectText(before->displayString(), "earlier - shown first", "the display text before");
    char display[64];
    oxutFailAllocation(&skHeap, 1, true);
    // The text is copied into a local buffer while allocation fails, and the failure is lifted
    // before the check, so reporting runs with a heap that works again.
    std::snprintf(display, sizeof display, "%s", formatted->displayString());
    oxutFailAllocation(&skHeap, 0);
    // The block of "earlier - shown first" is large enough for "N - S": it is used again.
    checks.expectText(display, "N - S", "a display text that fits the block before");
    // The display text would be 13 + 3 + 21 = 37 characters, more than the 21 the present block
    // was made for, so a new block is needed and refused. What must not appear is "N - S" from the
    // request before.
    OxDbHyperlinkImpl* longer = makeHyperlink("a longer name", "", "a longer sub-location");
    oxutFailAllocation(&skHeap, 1, true);
    std::snprintf(display, sizeof display, "%s", longer->displayString());
    oxutFailAllocation(&skHeap, 0);
    checks.expectText(display, "", "a display text that needs a block there is none of");
    delete before;
    delete formatted;
    delete longer;
}

void runHyperlinkCases(Checks& checks) {
    runNewHyperlink(checks);
    runTextFields(checks);
    runNestingLevels(checks);
    runAssignFrom(checks);
    runCopyFailures(checks);
    runDisplayWithoutMemory(checks);
}

// --- The display text ----------------------------------------------------------------------------

void runDisplayCases(Checks& checks) {
    using cases::Shares;
    // Each row says which display text its three fields give and whose block that text may share.
    // The checks look at the address and the owner count as well as the characters, because
    // sharing cannot be seen in the text.
    for (const cases::DisplayCase& c : cases::kDisplayCases) {
        checks.startCase(c.name);
        OxDbHyperlinkImpl* h = makeHyperlink(c.linkName, c.description, c.subLocation);
        const char* display = h->displayString();
        checks.expectText(display, c.display, "the display text");
        // The pointer handed out belongs to the one display string of the module, so it holds good
        // until the next display request replaces the text.
        checks.expect(display == sharedDisplayString.text(), "the display string holds it");
        const char* field = nullptr;
        // Leaves `field` null for a text that shares no field's block; the empty and the formatted
        // texts are told apart further down.
        switch (c.shares) {
        case Shares::kNothing: break;
        case Shares::kName: field = h->name(); break;
        case Shares::kDescription: field = h->description(); break;
        case Shares::kSubLocation: field = h->subLocation(); break;
        }
        if (field != nullptr) {
            checks.expect(display == field, "the display string shares the field's block");
            // The two owners are the hyperlink's field and the display string.
            checks.expectEqual(sharedDisplayString.data()->refCount, 2, "owners of the shared block");
        } else if (*c.display == '\0') {
            checks.expect(!sharedDisplayString.isShared(), "an empty display text shares nothing");
        } else {
            checks.expectEqual(sharedDisplayString.data()->refCount, 1, "a block of its own");
            // A display text formatted from several fields must not lie in the block of one of
            // them, where writing it would have changed that field.
            checks.expect(display != h->name() && display != h->subLocation(), "not a field's block");
        }
        delete h;
    }

    checks.startCase("text_outlives_changes_and_deletion_of_its_hyperlink");
    OxDbHyperlinkImpl* first = makeHyperlink("", "first", "");
    const char* display = first->displayString();
    const std::int64_t blocks = liveTextBlocks();  // "first", held by the field and the display
    // The field shares its block with the display string at this point, so the new text has to go
    // elsewhere; writing in place would change the display text too.
    first->setDescription("changed");
    checks.expectText(display, "first", "the display text after its field changed");
    checks.expectText(first->description(), "changed", "the field");
    delete first;
    checks.expectText(display, "first", "the display text after its hyperlink went");
    checks.expect(sharedDisplayString.text() == display, "the display string still holds it");
    checks.expectEqual(sharedDisplayString.data()->refCount, 1, "its owners");
    // Traced from the reading above: one block for "first", two once the field holds "changed",
    // and one again after the hyperlink is deleted, now held by the display string alone.
    checks.expectEqual(liveTextBlocks(), blocks, "text blocks");
    // The next display request replaces the text and gives the old block back.
    OxDbHyperlinkImpl* second = makeHyperlink("", "second", "");
    checks.expectText(second->displayString(), "second", "the next display text");
    checks.expectText(sharedDisplayString.text(), "second", "the display string's text");
    // Making the second hyperlink added one block, and its display request let go of "first". The
    // net count is therefore the same as before.
    checks.expectEqual(liveTextBlocks(), blocks, "text blocks: \"first\" given back, \"second\" shared");
    delete second;
    checks.expectText(sharedDisplayString.text(), "second", "the display text after its hyperlink went");
    checks.expectEqual(liveTextBlocks(), blocks, "text blocks at the end");

    // The formatted text goes into a block of the display string's own, never into the field
    // block it shared before.
    checks.startCase("formatting_after_sharing_leaves_the_shared_field_alone");
    OxDbHyperlinkImpl* described = makeHyperlink("", "kept description", "");
    OxDbHyperlinkImpl* formatted = makeHyperlink("N", "", "S");
    // This request makes the display string share the description's block, the state in which the
    // next, formatted text could do harm.
    const char* shared = described->displayString();
    checks.expect(shared == described->description(), "the display text shares the description");
    checks.expectText(formatted->displayString(), "N - S", "the formatted display text");
    checks.expectText(described->description(), "kept description", "the description shared before");
    checks.expect(described->description() == shared, "the description keeps its block");
    delete described;
    delete formatted;
}

// --- The collection ------------------------------------------------------------------------------

// A record of the names of hyperlinks deleted, in order.
struct DeletionLog {
    // Room for 16 names of up to 15 characters; longer ones are cut, so the cases use short names.
    char names[16][16];
    int count = 0;
};

// A hyperlink that writes its name into a log when it is deleted.
class LoggedHyperlink : public OxDbHyperlinkImpl {
public:
    // The log is held by reference and written at deletion, so it has to outlive the hyperlink.
    // The cases declare the log before the collection for that reason.
    LoggedHyperlink(const char* name, DeletionLog& log) : mLog(log) { setName(name); }
    ~LoggedHyperlink() override {
        // The base part is destroyed after this body, so the name can still be read here.
        // Deletions past the sixteenth are counted but not named.
        if (mLog.count < 16) std::snprintf(mLog.names[mLog.count], sizeof mLog.names[0], "%s", name());
        ++mLog.count;
    }

private:
    DeletionLog& mLog;
};

// Compares the count first and the names only while everything has agreed, so an index past the
// end is not dereferenced. Both lists are put together for the message only after a difference.
bool expectNames(Checks& checks, const OxDbHyperlinkCollection* collection, cases::NameRows due, const char* what) {
    bool same = collection->count() == static_cast<std::int32_t>(due.size());
    std::int32_t i = 0;
    for (const char* name : due) {
        if (same && !sameText(collection->item(i)->name(), name)) same = false;
        ++i;
    }
    if (same) return checks.expect(true, what);
    Text got;
    Text expected;
    for (std::int32_t j = 0; j < collection->count(); ++j) got.addQuoted(j > 0 ? ", " : "", collection->item(j)->name());
    i = 0;
    for (const char* name : due) expected.addQuoted(i++ > 0 ? ", " : "", name);
    checks.fail(what, got.text(), expected.text());
    return false;
}

// Compares order as well as number: deleting A and B in the wrong order fails just as deleting one
// too many does.
bool expectDeleted(Checks& checks, const DeletionLog& log, cases::NameRows due, const char* what) {
    bool same = log.count == static_cast<int>(due.size());
    int i = 0;
    for (const char* name : due) {
        if (same && std::strcmp(log.names[i], name) != 0) same = false;
        ++i;
    }
    if (same) return checks.expect(true, what);
    Text got;
    Text expected;
    // The count can run past the 16 stored names, so the second condition keeps the listing within
    // the array.
    for (int j = 0; j < log.count && j < 16; ++j) got.addQuoted(j > 0 ? ", " : "", log.names[j]);
    i = 0;
    for (const char* name : due) expected.addQuoted(i++ > 0 ? ", " : "", name);
    checks.fail(what, got.text(), expected.text());
    return false;
}

// append takes each hyperlink over as it is, which is why the logging kind can be used here;
// addTail would make ordinary ones. The caller deletes the collection and with it the hyperlinks.
OxDbHyperlinkCollectionImpl* loggedCollection(cases::NameRows names, DeletionLog& log) {
    OxDbHyperlinkCollectionImpl* collection = createHyperlinkCollection();
    for (const char* name : names) collection->append(new LoggedHyperlink(name, log));
    return collection;
}

// The calls that took or moved storage: malloc and realloc.
std::int64_t storageCalls(const AllocationCounts& counts) { return counts.mallocs + counts.reallocs; }

// Watches the C allocator to tell when the collection takes, moves or gives back its storage,
// which its interface does not reveal. Texts live in skHeap and do not disturb these counts.
void runCollectionStorage(Checks& checks) {
    checks.startCase("new_collection_is_empty_and_holds_no_storage");
    {
        OxDbHyperlinkCollectionImpl* fresh = nullptr;
        std::int64_t calls = 0;
        {
            // The inner scope limits the watch to the one call, and the figure is carried out in
            // `calls` so that the checks run after the watch has ended.
            const AllocationWatch watch;
            fresh = createHyperlinkCollection();
            // The collection object itself is a block of operator new, and so of malloc here.
            calls = storageCalls(watch.counts());
        }
        checks.expectEqual(calls, 1, "blocks taken: the collection object, no storage");
        checks.expectEqual(fresh->count(), 0, "count");
        checks.expect(fresh->item(0) == nullptr, "no item");
        delete fresh;
    }

    checks.startCase("storage_grows_by_eight_and_is_kept_on_removal");
    OxDbHyperlinkCollectionImpl* collection = createHyperlinkCollection();
    int growing[cases::kCollectionAdds];
    int growingCount = 0;
    for (int add = 1; add <= cases::kCollectionAdds; ++add) {
        const AllocationWatch watch;
        // The watch is new for each add. The first add makes two calls, for the hyperlink and for
        // the storage, and is noted; the second to the eighth make one and are not; the ninth
        // finds the eight places full and is noted again.
        collection->addTail("n", "d", "s");
        // Each add takes one block for the hyperlink (operator new); more is the storage.
        if (storageCalls(watch.counts()) > 1) growing[growingCount++] = add;
    }
    bool same = growingCount == static_cast<int>(cases::kCollectionGrowingAdds.size());
    int i = 0;
    for (int add : cases::kCollectionGrowingAdds) {
        // The lengths were compared before the loop, so `growing` is read only where it has been
        // written.
        if (same && growing[i] != add) same = false;
        ++i;
    }
    checks.expect(same, "the adds that take or move the storage are the first, the ninth and the seventeenth");
    checks.expectEqual(collection->count(), cases::kCollectionAdds, "count");
    {
        const AllocationWatch watch;
        // Taken before the loop, because the count is 0 when the frees are compared with it.
        std::int64_t hyperlinks = collection->count();
        while (collection->count() > 0) collection->removeHead();
        checks.expectEqual(storageCalls(watch.counts()), 0, "removal took no storage");
        checks.expectEqual(watch.counts().frees, hyperlinks, "removal freed the hyperlinks alone");
        delete collection;
        // The two further frees are the storage and the collection object itself. The hyperlinks
        // are gone already, so none of them can add to the figure.
        checks.expectEqual(watch.counts().frees, hyperlinks + 2, "the storage goes back with the collection object");
    }

    checks.startCase("added_hyperlinks_hold_the_texts_and_level_zero");
    collection = createHyperlinkCollection();
    collection->addTail("name", "description", "sub");
    collection->addTail(nullptr, nullptr, nullptr);
    collection->addTail("only name", nullptr, "");
    // The items are dereferenced below without a test for null, so those checks run only when all
    // three are there.
    if (checks.expectEqual(collection->count(), 3, "count")) {
        checks.expectText(collection->item(0)->name(), "name", "name");
        checks.expectText(collection->item(0)->description(), "description", "description");
        checks.expectText(collection->item(0)->subLocation(), "sub", "sub-location");
        for (std::int32_t j = 0; j < 3; ++j) {
            checks.expectEqual(collection->item(j)->nestingLevel(), 0, "level");
            checks.expect(collection->item(j)->isOutermost(), "outermost");
        }
        checks.expectText(collection->item(1)->name(), "", "null name");
        checks.expectText(collection->item(1)->description(), "", "null description");
        checks.expectText(collection->item(1)->subLocation(), "", "null sub-location");
        checks.expectText(collection->item(2)->description(), "", "null description beside texts");
    }
    delete collection;
}

void runCollectionOrder(Checks& checks) {
    // Each row starts from the names A and B and supplies its add as a function, so one loop
    // covers the different places of insertion.
    for (const cases::CollectionAddCase& c : cases::kCollectionAddCases) {
        checks.startCase(c.name);
        OxDbHyperlinkCollectionImpl* collection = createHyperlinkCollection();
        collection->addTail("A", "", "");
        collection->addTail("B", "", "");
        c.add(*collection);
        expectNames(checks, collection, c.expected, "names after the add");
        delete collection;
    }
    for (const cases::CollectionRemoveCase& c : cases::kCollectionRemoveCases) {
        checks.startCase(c.name);
        DeletionLog log;
        // Three logged hyperlinks, so that a removal at the head, at the tail and in the middle
        // each leave a different pair of names and a different log.
        OxDbHyperlinkCollectionImpl* collection = loggedCollection({"A", "B", "D"}, log);
        {
            const AllocationWatch watch;
            c.remove(*collection);
            checks.expectEqual(storageCalls(watch.counts()), 0, "removal took no storage");
            // operator delete gives back through free here: the hyperlinks deleted, nothing more.
            checks.expectEqual(watch.counts().frees, static_cast<std::int64_t>(c.deleted.size()),
                               "removal freed the hyperlinks deleted alone");
        }
        expectNames(checks, collection, c.left, "names left");
        expectDeleted(checks, log, c.deleted, "hyperlinks deleted");
        delete collection;
    }

    checks.startCase("remove_on_empty_deletes_nothing_and_keeps_the_count_right");
    {
        DeletionLog log;
        OxDbHyperlinkCollectionImpl* collection = loggedCollection({"A"}, log);
        collection->removeHead();
        // Checked while the collection still lives, so the entry comes from the removal and not
        // from the collection's own deletion.
        expectDeleted(checks, log, {"A"}, "the one hyperlink deleted");
        collection->removeHead();
        collection->removeTail();
        collection->removeAt(0);
        checks.expectEqual(collection->count(), 0, "count");
        expectDeleted(checks, log, {"A"}, "nothing more deleted");
        // An add after three removals on the empty collection would land in the wrong place, or be
        // lost, if any of them had taken the count below 0.
        collection->addTail("next", "", "");
        expectNames(checks, collection, {"next"}, "an add after the removals");
        delete collection;
    }

    checks.startCase("append_adopts_the_hyperlink_as_it_is");
    {
        OxDbHyperlinkCollectionImpl* collection = createHyperlinkCollection();
        OxDbHyperlinkImpl* first = createHyperlink();
        first->setName("first");
        first->setNestingLevel(2);
        // append returns the index of the new item, so two appends to an empty collection give 0
        // and 1.
        checks.expectEqual(collection->append(first), 0, "the first place");
        checks.expectEqual(collection->append(createHyperlink()), 1, "the second place");
        checks.expect(collection->item(0) == first, "the hyperlink itself");
        checks.expectEqual(collection->item(0)->nestingLevel(), 2, "its level");
        checks.expect(!collection->item(0)->isOutermost(), "not outermost");
        // The collection stores pointers, so moving the items up one place changes the index of
        // `first` from 0 to 1 and leaves its address alone.
        collection->addHead("head", "", "");
        checks.expect(collection->item(1) == first, "the pointer lent by item stays, only its index moves");
        checks.expectEqual(collection->append(nullptr), -1, "null is refused");
        // Two appended and one added at the head make 3; the refused null took no place.
        checks.expectEqual(collection->count(), 3, "count");
        delete collection;
    }

    checks.startCase("deleting_the_collection_deletes_every_hyperlink_in_order");
    {
        DeletionLog log;
        // Without any removal before it, the log shows the order the destructor itself works in:
        // from index 0 upwards.
        delete loggedCollection({"A", "B", "D"}, log);
        expectDeleted(checks, log, {"A", "B", "D"}, "hyperlinks deleted");
    }

    // The texts of a hyperlink made and then lost would stay live in skHeap.
    for (const cases::CollectionOutOfRangeCase& c : cases::kCollectionOutOfRangeCases) {
        checks.startCase(c.name);
        DeletionLog log;
        OxDbHyperlinkCollectionImpl* collection = loggedCollection({"A", "B", "D"}, log);
        // Read after the collection has been filled, so its own names are part of the base and
        // only what the call leaves behind would show.
        const std::int64_t blocks = liveTextBlocks();
        c.call(*collection);
        expectNames(checks, collection, {"A", "B", "D"}, "names");
        // Has to come before the delete, which writes three entries into the log.
        checks.expectEqual(log.count, 0, "hyperlinks deleted");
        checks.expectEqual(liveTextBlocks(), blocks, "text blocks");
        delete collection;
    }

    checks.startCase("item_out_of_range_is_null");
    {
        DeletionLog log;
        OxDbHyperlinkCollectionImpl* collection = loggedCollection({"A", "B", "D"}, log);
        checks.expect(collection->item(-1) == nullptr, "item -1");
        checks.expect(collection->item(3) == nullptr, "item 3");
        // The smallest value is tried beside -1 because index arithmetic or a conversion goes
        // wrong first at the ends of the range. Index 2 below is the last one that holds an item.
        checks.expect(collection->item(INT32_MIN) == nullptr, "item INT32_MIN");
        checks.expect(collection->item(2) != nullptr, "item 2");
        delete collection;
    }

    checks.startCase("deleting_a_collection_gives_back_every_text_block");
    {
        const std::int64_t blocks = liveTextBlocks();
        OxDbHyperlinkCollection* collection = createHyperlinkCollection();
        // The index j / 2 runs 0, 0, 1, 1 up to 9 and never exceeds the count, so every add is
        // accepted. Most land inside the list, and twenty of them pass the growth at the ninth and
        // the seventeenth add.
        for (int j = 0; j < 20; ++j) collection->addAt(j / 2, "name", "description", "sub");
        collection->removeAt(3);
        // Twenty hyperlinks less the one removed, with three texts each, make 57 blocks. A text
        // shared between two hyperlinks or left behind by removeAt would give another number.
        checks.expectEqual(liveTextBlocks(), blocks + 19 * 3, "text blocks of nineteen hyperlinks");
        delete collection;
        checks.expectEqual(liveTextBlocks(), blocks, "text blocks after the delete");
    }
}

void runCollectionCases(Checks& checks) {
    runCollectionStorage(checks);
    runCollectionOrder(checks);
}

// --- The growable array --------------------------------------------------------------------------

using IntArray = OxArray<std::int32_t>;

// Whether the array holds exactly `count` values of `due`.
bool expectValues(Checks& checks, const IntArray& array, const std::int32_t* due, std::int32_t count, const char* what) {
    bool same = array.length() == count;
    // The length goes first, and the loop stops at the first difference, so at() is not asked
    // beyond the end of either list.
    for (std::int32_t i = 0; same && i < count; ++i) same = array.at(i) == due[i];
    if (same) return checks.expect(true, what);
    Text got;
    Text expected;
    for (std::int32_t i = 0; i < array.length(); ++i) got.add(i > 0 ? ", %ld" : "%ld", static_cast<long>(array.at(i)));
    for (std::int32_t i = 0; i < count; ++i) expected.add(i > 0 ? ", %ld" : "%ld", static_cast<long>(due[i]));
    checks.fail(what, got.text(), expected.text());
    return false;
}
// Lets a case write its values as a braced list, whose length the compiler deduces. A list of none
// cannot be written that way, since an array cannot have zero elements.
template <std::size_t N>
bool expectValues(Checks& checks, const IntArray& array, const std::int32_t (&due)[N], const char* what) {
    return expectValues(checks, array, due, static_cast<std::int32_t>(N), what);
}
bool expectNoValues(Checks& checks, const IntArray& array, const char* what) {
    // The null pointer is never read, because the loops over `due` run zero times.
    return expectValues(checks, array, nullptr, 0, what);
}

// Appends 0 to n - 1, so that in a freshly filled array each value equals its index and the
// expected lists are easy to work out.
void fill(IntArray& array, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) array.append(i);
}

// Covers how capacity follows the grow step and how often the storage behind it really moves. The
// two are separate: capacity counts the places offered, while the storage may be larger.
void runArrayGrowth(Checks& checks) {
    checks.startCase("new_array_holds_nothing_or_the_asked_places");
    {
        IntArray none;
        checks.expectEqual(none.length(), 0, "length");
        checks.expectEqual(none.capacity(), 0, "capacity");
        checks.expect(none.begin() == nullptr, "no storage");
        checks.expectEqual(none.growStep(), 8, "grow step");
        // The first argument is the number of places and the second the grow step. Places are room
        // and not elements, hence length 0 beside capacity 4.
        IntArray some(4, 8);
        checks.expectEqual(some.length(), 0, "length of four places");
        checks.expectEqual(some.capacity(), 4, "capacity of four places");
        checks.expect(some.begin() != nullptr, "storage of four places");
    }

    checks.startCase("grows_by_its_grow_length_never_by_doubling");
    {
        IntArray array(0, 8);
        const auto* row = cases::kArrayCapacities.begin();
        char what[48];
        for (std::int32_t i = 0; i < cases::kArrayAppends; ++i) {
            checks.expectEqual(array.append(i), i, "the place of an append");
            // The rows must be in rising order of index, since the row pointer moves on only after
            // a match. A row that is never reached leaves it short of the end and fails the check
            // after the loop.
            if (row != cases::kArrayCapacities.end() && row->index == i) {
                std::snprintf(what, sizeof what, "capacity after element %ld", static_cast<long>(i));
                checks.expectEqual(array.capacity(), row->capacity, what);
                ++row;
            }
        }
        checks.expect(row == cases::kArrayCapacities.end(), "every row's element appended");
        std::int32_t due[cases::kArrayAppends];
        for (std::int32_t i = 0; i < cases::kArrayAppends; ++i) due[i] = i;
        expectValues(checks, array, due, "values");
    }

    // The storage behind the places holds a quarter more at most, so an array that grows by its
    // step again and again moves its elements O(log n) times, not once per step.
    checks.startCase("growing_step_by_step_moves_the_storage_logarithmically_often");
    {
        IntArray array(0, 8);
        constexpr std::int32_t kElements = 100000;
        std::int32_t moves = 0;
        const std::int32_t* storage = array.begin();
        bool placed = true;
        for (std::int32_t i = 0; i < kElements; ++i) {
            // The append stands left of the && so that it runs in every round, even after an
            // earlier one went to the wrong place; the other way round, the array would stop
            // growing.
            placed = array.append(i) == i && placed;
            if (array.begin() != storage) ++moves;
            storage = array.begin();
        }
        checks.expect(placed, "every append at its place");
        // 100,000 is a multiple of 8, so the last step is exactly full and the capacity equals the
        // number of elements: 12,500 × 8.
        checks.expectEqual(array.capacity(), kElements, "capacity: still 8 places at a time");
        // 12,500 steps of 8 places; four moves to each doubling of the storage is about 56.
        checks.expect(moves <= 60 && moves >= 40, "between 40 and 60 moves of the storage");
        bool kept = true;
        for (std::int32_t i = 0; i < kElements; ++i) kept = kept && array.at(i) == i;
        checks.expect(kept, "every element kept");
    }

    checks.startCase("removal_keeps_the_storage");
    {
        IntArray array(0, 8);
        fill(array, 9);
        while (!array.isEmpty()) array.removeAt(0);
        // Nine elements took a second step of 8 places, so the capacity had reached 16, and
        // emptying the array must not reduce it.
        checks.expectEqual(array.capacity(), 16, "capacity");
    }

    checks.startCase("grow_length_below_one_grows_by_one");
    for (std::int32_t grow : cases::kArrayGrowLengthsBelowOne) {
        // A step of 0 or less could never make room, so it is raised to 1. Three appends then give
        // a capacity of exactly 3.
        IntArray array(0, grow);
        checks.expectEqual(array.growStep(), 1, "grow step");
        fill(array, 3);
        checks.expectEqual(array.capacity(), 3, "capacity");
        expectValues(checks, array, {0, 1, 2}, "values");
    }
}

void runArrayEdits(Checks& checks) {
    checks.startCase("insert_at_moves_later_elements_up");
    {
        IntArray array;
        fill(array, 3);
        // The inserts run from left to right, each on the result of the one before: 10 0 1 2, then
        // 10 0 11 1 2, then 12 at the length, which is 5 by then. The length itself is a valid
        // place.
        checks.expect(array.insertAt(0, 10) && array.insertAt(2, 11) && array.insertAt(array.length(), 12), "inserts");
        expectValues(checks, array, {10, 0, 11, 1, 2, 12}, "values");
    }

    // The element is a reference into the storage that growth moves away.
    checks.startCase("inserting_its_own_element_while_growing_stores_the_value_from_before");
    for (const cases::ArrayOwnElementCase& c : cases::kArrayOwnElementCases) {
        IntArray array(0, 8);
        std::int32_t due[9];
        std::int32_t values[8];
        // The values start at 100 so that they cannot be mistaken for indexes in a failure
        // message.
        for (std::int32_t i = 0; i < 8; ++i) {
            array.append(100 + i);
            values[i] = 100 + i;
        }
        // Builds the expected nine values: at c.to the value from before the insert, elsewhere the
        // old ones in turn. Moving from 7 to 0 would give 107, then 100 to 107.
        for (std::int32_t i = 0, j = 0; i < 9; ++i) due[i] = i == c.to ? values[c.from] : values[j++];
        checks.expectEqual(array.capacity(), 8, "capacity before");
        // The array is full at 8, so this insert has to move the storage while its argument still
        // refers to the old one. The value must be read before that happens.
        checks.expect(array.insertAt(c.to, array.at(c.from)), "the insert");
        checks.expectEqual(array.capacity(), 16, "capacity after");
        expectValues(checks, array, due, "values");
    }

    // Without growth the element's place is overwritten by the move up.
    checks.startCase("inserting_its_own_element_before_itself_stores_the_value_from_before");
    {
        IntArray array(8, 8);
        fill(array, 4);
        // Moving up turns 0 1 2 3 into 0 1 1 2 3, so the reference to index 2 would then read 1.
        // The 2 expected at index 1 shows that the value was taken first.
        checks.expect(array.insertAt(1, array.at(2)), "the insert");
        checks.expectEqual(array.capacity(), 8, "capacity");
        expectValues(checks, array, {0, 2, 1, 2, 3}, "values");
    }

    checks.startCase("remove_at_both_ends_and_inside");
    {
        IntArray array;
        fill(array, 5);
        checks.expect(array.removeAt(0), "remove at 0");
        expectValues(checks, array, {1, 2, 3, 4}, "after removing at 0");
        // Four elements are left here, so index 3 is the last one and nothing has to move down.
        checks.expect(array.removeAt(3), "remove at 3");
        expectValues(checks, array, {1, 2, 3}, "after removing at 3");
        checks.expect(array.removeAt(1), "remove at 1");
        expectValues(checks, array, {1, 3}, "after removing at 1");
        checks.expect(array.removeFirst(), "remove the first");
        expectValues(checks, array, {3}, "after removing the first");
    }

    checks.startCase("remove_last_drops_only_the_last");
    {
        IntArray array;
        fill(array, 3);
        const std::int32_t* storage = array.begin();
        checks.expect(array.removeLast(), "remove the last");
        expectValues(checks, array, {0, 1}, "values");
        checks.expectEqual(array.last(), 1, "the last");
        checks.expect(array.begin() == storage, "the storage stays");
        checks.expectEqual(array.capacity(), 8, "capacity");
        // Two elements remain after the first removal, so both calls succeed and the next one
        // meets an empty array.
        checks.expect(array.removeLast() && array.removeLast(), "remove the other two");
        checks.expect(!array.removeLast(), "nothing to remove");
        checks.expectEqual(array.length(), 0, "length");
    }

    // The last element of an empty array reads nothing.
    checks.startCase("last_of_an_empty_array_reads_nothing");
    {
        IntArray none;
        checks.expectEqual(none.last(), 0, "the last of no storage");
        IntArray emptied(0, 8);
        fill(emptied, 2);
        // An array emptied by removal still has its storage, unlike the one above that never had
        // any, so a test for null storage would not be enough to cover it.
        emptied.removeLast();
        emptied.removeLast();
        checks.expect(emptied.begin() != nullptr, "storage kept");
        checks.expectEqual(emptied.last(), 0, "the last of storage that holds nothing");
        OxArray<void*> pointers;
        checks.expect(pointers.last() == nullptr, "the last pointer of none");
    }

    checks.startCase("indexes_out_of_range_change_nothing");
    {
        IntArray array;
        fill(array, 3);
        checks.expect(!array.insertAt(-1, 9), "insert at -1");
        // With three elements 3 is still a valid place to insert, at the end, so 4 is the first
        // one refused. For a removal, which needs an element, 3 is already too far.
        checks.expect(!array.insertAt(4, 9), "insert past the end");
        checks.expect(!array.removeAt(-1), "remove at -1");
        checks.expect(!array.removeAt(3), "remove at the length");
        checks.expect(!array.setPhysicalLength(-1), "a negative length");
        expectValues(checks, array, {0, 1, 2}, "values");
        checks.expectEqual(array.capacity(), 8, "capacity");
        IntArray empty;
        checks.expect(!empty.removeAt(0), "remove at 0 of an empty array");
        checks.expect(!empty.removeFirst(), "remove the first of an empty array");
        checks.expectEqual(empty.length(), 0, "length of the empty array");
    }

    checks.startCase("shrinking_drops_the_elements_beyond_the_new_end");
    {
        IntArray array;
        fill(array, 5);
        checks.expect(array.setPhysicalLength(3), "shrink to 3");
        // The capacity follows the requested length exactly and is not rounded up to the step of
        // 8: it goes from 8 to 3, and later to 6.
        checks.expectEqual(array.capacity(), 3, "capacity 3");
        expectValues(checks, array, {0, 1, 2}, "values after shrinking");
        checks.expect(array.setPhysicalLength(6), "grow to 6");
        checks.expectEqual(array.capacity(), 6, "capacity 6");
        // Growing adds places and not elements, so the length stays 3 and the two values cut off
        // by the shrinking do not come back.
        expectValues(checks, array, {0, 1, 2}, "values after growing");
        checks.expect(array.setPhysicalLength(0), "shrink to nothing");
        checks.expectEqual(array.capacity(), 0, "capacity 0");
        expectNoValues(checks, array, "no values");
        checks.expect(array.begin() == nullptr, "no storage");
        checks.expectEqual(array.append(7), 0, "an append grows it again");
        // Giving up the storage leaves the grow step as it was, so the next append starts again
        // with 8 places.
        checks.expectEqual(array.capacity(), 8, "capacity after the append");
    }
}

void runArrayCases(Checks& checks) {
    runArrayGrowth(checks);
    runArrayEdits(checks);
}

// Every suite leaves skHeap as it found it.
template <void (*run)(Checks&)>
void withHeapChecked(Checks& checks) {
    // The suite is a template argument, so each instance is an ordinary function of the form the
    // suite table takes. The figures are compared with this reading and not with zero, because
    // other owners may hold blocks already.
    const OxHeap::Stats start = skHeap.stats();
    run(checks);
    checks.startCase("skHeap_as_the_suite_found_it");
    // Lifts an allocation failure that a case may have left armed, so it cannot reach into the
    // steps below or the next suite.
    oxutFailAllocation(&skHeap, 0);
    // The display string still holds the text of the last request, whose block would otherwise be
    // counted as leaked. It is constructed again at once, because later suites and the module's
    // detach expect it to exist.
    sharedDisplayStringRelease();
    sharedDisplayStringConstruct();
    checks.expectEqual(skHeap.stats().liveBlocks, start.liveBlocks, "string blocks leaked");
    checks.expectEqual(skHeap.stats().badFrees, start.badFrees, "blocks freed twice or not skHeap's");
}

}  // namespace

int main(int argc, char** argv) {
    // What the library entry does for the loaded module.
    moduleStateAttach();
    // The arrays suite is entered without the heap check that wraps the other three.
    const Suite suites[] = {
        {"hyperlinks", withHeapChecked<runHyperlinkCases>},
        {"displays", withHeapChecked<runDisplayCases>},
        {"collections", withHeapChecked<runCollectionCases>},
        {"arrays", runArrayCases},
    };
    // The number of failures becomes the exit code, so 0 means that every check held. The detach
    // waits until the suites have run, because they use the module's shared display string.
    const int failures = runSuites(argc, argv, suites);
    moduleStateDetach();
    return failures;
}
