// The module loaded and unloaded many times in one host process, with a store and a read in each
// round: each round reads what the one before stored, and after every unload the host's heaps,
// class dictionary and service dictionary are as they were before the first load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/runtime.h"
#include "host_controls/controls.h"
#include "testing/failure_context.h"
#include "testing/loaded_module.h"

namespace {

constexpr int kRounds = 1000;

// Copies the keys into strings of their own, so a snapshot stays readable after the dictionary
// changes. Dictionary order is kept and counts in the comparison; a missing dictionary gives an
// empty list.
std::vector<std::string> keysOf(const char* dictionaryName) {
    auto* dictionary = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup(dictionaryName));
    std::vector<std::string> keys;
    if (dictionary == nullptr) return keys;
    for (std::int32_t i = 0; i < dictionary->numEntries(); ++i) keys.emplace_back(dictionary->keyAt(i));
    return keys;
}

// The member initialisers query the host, so constructing a HostState is what takes the snapshot,
// and the place of the declaration decides which moment it shows.
struct HostState {
    std::vector<std::string> classes = keysOf("ClassDictionary");
    std::vector<std::string> services = keysOf("ServiceDictionary");
    bool moduleHeap = oxutFindHeap("Smallkit") != nullptr;
    std::int32_t baseExtensions = OxDbObject::desc()->numExtensions();
};

void expectSameHost(const HostState& now, const HostState& before) {
    EXPECT_EQ(now.classes, before.classes);
    EXPECT_EQ(now.services, before.services);
    EXPECT_EQ(now.moduleHeap, before.moduleHeap) << "the module's heap outlived the module";
    EXPECT_EQ(now.baseExtensions, before.baseExtensions);
}

using CollectionPtr = std::unique_ptr<OxDbHyperlinkCollection>;

TEST(RepeatedLoad, EveryRoundReadsTheLastStoreAndLeavesTheHostAsItWas) {
    // Must be taken before the first LoadedModule exists, since later rounds are compared with it.
    // A heap already present here would make the check after unloading meaningless, hence the
    // assertion.
    const HostState before;
    ASSERT_FALSE(before.moduleHeap);
    OxDbDatabase db;
    OxDbObjectId entity;
    ASSERT_EQ(db.addObject(new OxDbLine, entity), Orma::eOk);

    for (int round = 0; round < kRounds; ++round) {
        const FailureContext context("round " + std::to_string(round));
        {
            // The inner scope ends the module's life before the host is compared. Locals are
            // destroyed in reverse order, so links, declared later, deletes its collection while
            // the module is still loaded.
            LoadedModule module;
            ASSERT_EQ(module.status(), Orma::eOk) << module.error();
            // Finding the heap under the same name while the module is loaded gives its absence
            // after the unload a meaning.
            OxHeap* heap = oxutFindHeap("Smallkit");
            ASSERT_NE(heap, nullptr);
            OxDbEntityHyperlinkPE* pe = LoadedModule::extension();
            ASSERT_NE(pe, nullptr);

            OxDbObject* object = nullptr;
            ASSERT_EQ(oxdbOpenOxDbObject(object, entity, OxDb::kForWrite), Orma::eOk);
            OxDbHyperlinkCollection* read = nullptr;
            EXPECT_EQ(pe->getHyperlinkCollection(object, read, false, false), Orma::eOk);
            // Takes ownership at once, so an assertion that leaves the test early still frees the
            // collection. The store below gets only the raw pointer, and links still deletes it.
            const CollectionPtr links(read);
            ASSERT_NE(links, nullptr);
            // The stored collection holds one link from round 0 on. Round 5, for example, expects
            // "round 4", removes it and stores "round 5", so the count stays 1 and a lost or
            // doubled store shows in the next round.
            if (round == 0) {
                EXPECT_EQ(links->count(), 0);
            } else {
                ASSERT_EQ(links->count(), 1);
                EXPECT_STREQ(links->item(0)->name(), ("round " + std::to_string(round - 1)).c_str());
                links->removeHead();
            }
            links->addTail(("round " + std::to_string(round)).c_str(), "stored", nullptr);
            EXPECT_EQ(pe->setHyperlinkCollection(object, links.get()), Orma::eOk);
            EXPECT_EQ(object->close(), Orma::eOk);
        }
        expectSameHost(HostState(), before);
        // The EXPECT checks let the test run on, so without this break one fault could be reported
        // again in each remaining round.
        if (HasFailure()) break;
    }
}

}  // namespace
