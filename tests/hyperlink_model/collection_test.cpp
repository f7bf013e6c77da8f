// OxDbHyperlinkCollectionImpl: order of the add and remove operations, ownership counted by
// hyperlinks that log their own deletion, growth of the storage, and indexes out of range.
// The storage is watched through the allocation hook: it is the only thing of the collection
// that comes from the C allocator (hyperlinks come from operator new, their texts from skHeap).
#include "hyperlink/collection_impl.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hyperlink/hyperlink_impl.h"
#include "support/heap.h"
#include "testing/allocation_hook.h"
#include "testing/cases/hyperlink_cases.h"

// Rows print as their names; GoogleTest finds the printers beside the rows' types.
namespace cases {

void PrintTo(const CollectionAddCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const CollectionRemoveCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const CollectionOutOfRangeCase& c, std::ostream* out) { *out << c.name; }

}  // namespace cases

namespace {

// A hyperlink that writes its name into a log when it is deleted.
class LoggedHyperlink : public OxDbHyperlinkImpl {
public:
    // The log is kept by reference and must outlive the hyperlink, because the destructor still
    // writes to it.
    LoggedHyperlink(const char* name, std::vector<std::string>& deleted) : mDeleted(deleted) {
        setName(name);
    }
    // This body runs before the base class is destroyed, so the text behind name() still exists
    // and is copied into the log.
    ~LoggedHyperlink() override { mDeleted.push_back(name()); }

private:
    std::vector<std::string>& mDeleted;
};

// The names are copied into strings, so the result stays valid after the hyperlinks are removed.
std::vector<std::string> names(const OxDbHyperlinkCollection& collection) {
    std::vector<std::string> result;
    for (std::int32_t i = 0; i < collection.count(); ++i) result.push_back(collection.item(i)->name());
    return result;
}

using Names = std::vector<std::string>;

Names namesOf(cases::NameRows rows) { return Names(rows.begin(), rows.end()); }

class CollectionTest : public ::testing::Test {
protected:
    /// Appends logged hyperlinks with these names.
    void appendLogged(std::initializer_list<const char*> list) {
        // The collection takes ownership of each hyperlink, so nothing here deletes them.
        for (const char* name : list) collection->append(new LoggedHyperlink(name, deleted));
    }

    std::vector<std::string> deleted;  // declared first: it outlives the collection's hyperlinks
    std::unique_ptr<OxDbHyperlinkCollectionImpl> collection{createHyperlinkCollection()};
};

// The calls that took or moved storage: malloc and realloc.
std::int64_t storageCalls(const AllocationCounts& counts) { return counts.mallocs + counts.reallocs; }

TEST_F(CollectionTest, NewCollectionIsEmptyAndHoldsNoStorage) {
    const AllocationWatch watch;
    const std::unique_ptr<OxDbHyperlinkCollectionImpl> fresh(createHyperlinkCollection());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(storageCalls(watch.counts()), 0);
    EXPECT_EQ(fresh->count(), 0);
    EXPECT_EQ(fresh->item(0), nullptr);
}

TEST_F(CollectionTest, StorageGrowsByEightAndIsKeptOnRemoval) {
    // The adds that take or move the storage.
    std::vector<int> growingAdds;
    for (int add = 1; add <= cases::kCollectionAdds; ++add) {
        const AllocationWatch watch;
        collection->addTail("n", "d", "s");
        if (storageCalls(watch.counts()) > 0) growingAdds.push_back(add);
    }
    EXPECT_EQ(growingAdds, std::vector<int>(cases::kCollectionGrowingAdds));
    EXPECT_EQ(collection->count(), cases::kCollectionAdds);

    const AllocationWatch watch;
    while (collection->count() > 0) collection->removeHead();
    EXPECT_EQ(storageCalls(watch.counts()) + watch.counts().frees, 0) << "removal touched the storage";
    collection.reset();
    EXPECT_EQ(watch.counts().frees, 1) << "the storage is given back with the collection";
}

TEST_F(CollectionTest, AddedHyperlinksHoldTheTextsAndLevelZero) {
    collection->addTail("name", "description", "sub");
    collection->addTail(nullptr, nullptr, nullptr);
    // A null and an empty string are mixed here to show that each field is handled by itself and
    // that both read back as empty.
    collection->addTail("only name", nullptr, "");
    ASSERT_EQ(collection->count(), 3);
    const OxDbHyperlink* full = collection->item(0);
    EXPECT_STREQ(full->name(), "name");
    EXPECT_STREQ(full->description(), "description");
    EXPECT_STREQ(full->subLocation(), "sub");
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(collection->item(i)->nestingLevel(), 0);
        EXPECT_TRUE(collection->item(i)->isOutermost());
    }
    const OxDbHyperlink* nulls = collection->item(1);
    EXPECT_STREQ(nulls->name(), "");
    EXPECT_STREQ(nulls->description(), "");
    EXPECT_STREQ(nulls->subLocation(), "");
    EXPECT_STREQ(collection->item(2)->description(), "");
}

// An add operation on the collection A, B.
using cases::CollectionAddCase;

class CollectionAddTest : public CollectionTest, public ::testing::WithParamInterface<CollectionAddCase> {};

TEST_P(CollectionAddTest, PutsTheNewHyperlinkInItsPlace) {
    collection->addTail("A", "", "");
    collection->addTail("B", "", "");
    GetParam().add(*collection);
    EXPECT_EQ(names(*collection), namesOf(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Order, CollectionAddTest, ::testing::ValuesIn(cases::kCollectionAddCases),
    [](const ::testing::TestParamInfo<CollectionAddCase>& info) { return std::string(info.param.name); });

// A remove operation on the collection A, B, D: what is left and what was deleted.
using cases::CollectionRemoveCase;

class CollectionRemoveTest : public CollectionTest, public ::testing::WithParamInterface<CollectionRemoveCase> {};

TEST_P(CollectionRemoveTest, RemovesAndDeletesExactlyThatHyperlink) {
    appendLogged({"A", "B", "D"});
    const AllocationWatch watch;
    GetParam().remove(*collection);
    EXPECT_EQ(names(*collection), namesOf(GetParam().left));
    EXPECT_EQ(deleted, namesOf(GetParam().deleted));
    EXPECT_EQ(storageCalls(watch.counts()) + watch.counts().frees, 0) << "removal touched the storage";
}

INSTANTIATE_TEST_SUITE_P(
    Order, CollectionRemoveTest, ::testing::ValuesIn(cases::kCollectionRemoveCases),
    [](const ::testing::TestParamInfo<CollectionRemoveCase>& info) { return std::string(info.param.name); });

TEST_F(CollectionTest, RemoveOnEmptyDeletesNothingAndKeepsTheCountRight) {
    appendLogged({"A"});
    collection->removeHead();
    ASSERT_EQ(deleted, Names{"A"});
    // The collection is empty from here on. If these three calls still lowered the count, it would
    // end at -3; if they deleted something, A would appear in the log twice.
    collection->removeHead();
    collection->removeTail();
    collection->removeAt(0);
    EXPECT_EQ(collection->count(), 0);
    EXPECT_EQ(deleted, Names{"A"});
    // Adding afterwards shows that the count and the storage still agree and that the new
    // hyperlink lands at index 0.
    collection->addTail("next", "", "");
    EXPECT_EQ(names(*collection), Names{"next"});
}

TEST_F(CollectionTest, AppendAdoptsTheHyperlinkAsItIs) {
    // The raw pointer stays usable after append because the collection keeps this very object
    // rather than a copy; the collection also deletes it.
    OxDbHyperlinkImpl* first = createHyperlink();
    first->setName("first");
    first->setNestingLevel(2);
    // append returns the index of the new hyperlink.
    EXPECT_EQ(collection->append(first), 0);
    EXPECT_EQ(collection->append(createHyperlink()), 1);
    EXPECT_EQ(collection->item(0), first);
    EXPECT_EQ(collection->item(0)->nestingLevel(), 2);
    EXPECT_FALSE(collection->item(0)->isOutermost());
    EXPECT_STREQ(collection->item(0)->name(), "first");

    collection->addHead("head", "", "");
    EXPECT_EQ(collection->item(1), first) << "the pointer lent by item stays, only its index moves";
    // A null pointer is refused with -1 and takes no place, so the count stays at head, first and
    // the unnamed one.
    EXPECT_EQ(collection->append(nullptr), -1);
    EXPECT_EQ(collection->count(), 3);
}

TEST_F(CollectionTest, DeletingTheCollectionDeletesEveryHyperlinkInOrder) {
    appendLogged({"A", "B", "D"});
    // Nothing was removed beforehand, so the log holds only what the destructor deletes, from the
    // first index to the last.
    collection.reset();
    EXPECT_EQ(deleted, (Names{"A", "B", "D"}));
}

// A call with an index out of range on the collection A, B, D.
using cases::CollectionOutOfRangeCase;

class CollectionOutOfRangeTest : public CollectionTest,
                                 public ::testing::WithParamInterface<CollectionOutOfRangeCase> {};

// The texts of a hyperlink made and then lost would stay live in skHeap.
TEST_P(CollectionOutOfRangeTest, ChangesNothingAndLeaksNothing) {
    appendLogged({"A", "B", "D"});
    // The baseline is taken after the three appends, so their own text blocks do not count as a
    // difference.
    const std::int64_t blocks = skHeap.stats().liveBlocks;
    GetParam().call(*collection);
    EXPECT_EQ(names(*collection), (Names{"A", "B", "D"}));
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(skHeap.stats().liveBlocks, blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, CollectionOutOfRangeTest, ::testing::ValuesIn(cases::kCollectionOutOfRangeCases),
    [](const ::testing::TestParamInfo<CollectionOutOfRangeCase>& info) { return std::string(info.param.name); });

TEST_F(CollectionTest, ItemOutOfRangeIsNull) {
    appendLogged({"A", "B", "D"});
    EXPECT_EQ(collection->item(-1), nullptr);
    EXPECT_EQ(collection->item(3), nullptr);
    EXPECT_EQ(collection->item(INT32_MIN), nullptr);
    // The highest valid index is checked too, so that an item which returned null for everything
    // would not pass.
    EXPECT_NE(collection->item(2), nullptr);
}

// Every text block a collection's hyperlinks took goes back when it is deleted.
TEST(CollectionMemoryTest, DeletingACollectionGivesBackEveryTextBlock) {
    const std::int64_t blocks = skHeap.stats().liveBlocks;
    OxDbHyperlinkCollection* collection = createHyperlinkCollection();
    ASSERT_NE(collection, nullptr);
    // The index i / 2 is never above the current count i, so all 20 additions succeed. Most of
    // them insert in the middle, and the storage grows on the way when the 9th and the 17th
    // arrive.
    for (int i = 0; i < 20; ++i) collection->addAt(i / 2, "name", "description", "sub");
    collection->removeAt(3);
    // Nineteen hyperlinks with three non-empty texts each make 57 blocks. The number leaves no
    // room for the hyperlinks or the pointer array, which are not counted in skHeap.
    EXPECT_EQ(skHeap.stats().liveBlocks, blocks + 19 * 3);
    // The deletion goes through the interface pointer, so it depends on a virtual destructor to
    // reach the hyperlinks.
    delete collection;
    EXPECT_EQ(skHeap.stats().liveBlocks, blocks);
}

}  // namespace
