// The count and test operations read through the object's own operation table: a class
// derived from the implementation that replaces the reads changes their results. Also what
// they leave in their outputs when the read could not create its collection.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "host/database.h"
#include "hyperlink/collection_impl.h"
#include "entity_hyperlinks/hyperlink_pe_impl.h"

namespace {

/// Answers every read with a collection of `size` hyperlinks (none when `size` is negative,
/// as when it cannot be created) and `status`, and records the `oneOnly` it was asked for.
class ScriptedExtension : public OxDbEntityHyperlinkPEImpl {
public:
    ScriptedExtension(std::int32_t size, Orma::ErrorStatus status) : mSize(size), mStatus(status) {}

    Orma::ErrorStatus getHyperlinkCollection(OxDbObjectIdArray*& objectIds, OxDbHyperlinkCollection*& collection,
                                             bool oneOnly, bool ignoreBlockDef) override {
        setRequests.push_back(Request{oneOnly, ignoreBlockDef, objectIds});
        return answer(collection);
    }
    Orma::ErrorStatus getHyperlinkCollection(OxDbObject* object, OxDbHyperlinkCollection*& collection, bool oneOnly,
                                             bool ignoreBlockDef) override {
        objectRequests.push_back(Request{oneOnly, ignoreBlockDef, object});
        return answer(collection);
    }

    struct Request {
        bool oneOnly;
        bool ignoreBlockDef;
        const void* target;
        bool operator==(const Request& other) const {
            return oneOnly == other.oneOnly && ignoreBlockDef == other.ignoreBlockDef && target == other.target;
        }
        friend std::ostream& operator<<(std::ostream& out, const Request& r) {
            return out << "{oneOnly " << r.oneOnly << ", ignoreBlockDef " << r.ignoreBlockDef << ", target "
                       << r.target << "}";
        }
    };
    using Requests = std::vector<Request>;
    Requests setRequests;
    Requests objectRequests;

private:
    Orma::ErrorStatus answer(OxDbHyperlinkCollection*& collection) {
        if (mSize < 0) {
            collection = nullptr;
            return mStatus;
        }
        OxDbHyperlinkCollectionImpl* made = createHyperlinkCollection();
        for (std::int32_t i = 0; i < mSize; ++i) made->addTail("scripted", nullptr, nullptr);
        collection = made;
        return mStatus;
    }

    std::int32_t mSize;
    Orma::ErrorStatus mStatus;
};

TEST(ExtensionDispatch, CountAndTestOfOneObjectUseTheDerivedRead) {
    ScriptedExtension scripted(3, Orma::eNotApplicable);
    OxDbEntityHyperlinkPE& extension = scripted;
    OxDbLine object;

    std::int32_t count = -1;
    EXPECT_EQ(extension.getHyperlinkCount(&object, count, true), Orma::eNotApplicable);
    EXPECT_EQ(count, 3);
    bool has = false;
    EXPECT_EQ(extension.hasHyperlink(&object, has, false), Orma::eNotApplicable);
    EXPECT_TRUE(has);

    // The count asks for everything, the test for one; both pass ignoreBlockDef on.
    EXPECT_EQ(scripted.objectRequests,
              (ScriptedExtension::Requests{{false, true, &object}, {true, false, &object}}));
    EXPECT_TRUE(scripted.setRequests.empty());
}

TEST(ExtensionDispatch, CountAndTestOfASetUseTheDerivedRead) {
    ScriptedExtension scripted(2, Orma::eOk);
    OxDbEntityHyperlinkPE& extension = scripted;
    OxDbObjectIdArray ids;  // empty: the real read would find nothing
    OxDbObjectIdArray* set = &ids;

    std::int32_t count = -1;
    EXPECT_EQ(extension.getHyperlinkCount(set, count, false), Orma::eOk);
    EXPECT_EQ(count, 2);
    bool has = false;
    EXPECT_EQ(extension.hasHyperlink(set, has, true), Orma::eOk);
    EXPECT_TRUE(has);

    EXPECT_EQ(scripted.setRequests, (ScriptedExtension::Requests{{false, false, &ids}, {true, true, &ids}}));
    EXPECT_TRUE(scripted.objectRequests.empty());
}

TEST(ExtensionDispatch, NoCollectionLeavesZeroAndFalse) {
    ScriptedExtension scripted(-1, Orma::eOutOfMemory);
    OxDbEntityHyperlinkPE& extension = scripted;
    OxDbLine object;
    OxDbObjectIdArray ids;
    OxDbObjectIdArray* set = &ids;

    std::int32_t count = 7;
    EXPECT_EQ(extension.getHyperlinkCount(&object, count, false), Orma::eOutOfMemory);
    EXPECT_EQ(count, 0);
    count = 7;
    EXPECT_EQ(extension.getHyperlinkCount(set, count, false), Orma::eOutOfMemory);
    EXPECT_EQ(count, 0);
    bool has = true;
    EXPECT_EQ(extension.hasHyperlink(&object, has, false), Orma::eOutOfMemory);
    EXPECT_FALSE(has);
    has = true;
    EXPECT_EQ(extension.hasHyperlink(set, has, false), Orma::eOutOfMemory);
    EXPECT_FALSE(has);
}

TEST(ExtensionDispatch, EmptyCollectionGivesZeroAndFalseWithTheReadsStatus) {
    ScriptedExtension scripted(0, Orma::eWasErased);
    OxDbEntityHyperlinkPE& extension = scripted;
    OxDbLine object;
    std::int32_t count = 7;
    EXPECT_EQ(extension.getHyperlinkCount(&object, count, false), Orma::eWasErased);
    EXPECT_EQ(count, 0);
    bool has = true;
    EXPECT_EQ(extension.hasHyperlink(&object, has, false), Orma::eWasErased);
    EXPECT_FALSE(has);
}

}  // namespace
