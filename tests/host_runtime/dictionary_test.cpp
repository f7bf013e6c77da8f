// Dictionaries own what is filed in them; the system registry and its services.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "testing/allocation_hook.h"

namespace {

// Counts live objects, so a test can see exactly which ones a dictionary deleted.
struct Counted : OxRxObject {
    // One count is shared by every test in the file, and it goes down only when a destructor runs,
    // so an object removed from a dictionary but not yet deleted still counts.
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

class DictionaryTest : public ::testing::Test {
protected:
    // The static count outlives a test, so without this reset objects left over by a failed test
    // would shift the numbers of the next one.
    void SetUp() override { Counted::alive = 0; }
};

std::vector<std::string> keysOf(const OxRxDictionary& dictionary) {
    std::vector<std::string> keys;
    // Valid indexes run from 0 to numEntries() - 1. Outside them keyAt gives null, from which a
    // std::string must not be built. Each key is copied, so the list stays usable after entries
    // are removed.
    for (std::int32_t i = 0; i < dictionary.numEntries(); ++i) keys.emplace_back(dictionary.keyAt(i));
    return keys;
}

TEST_F(DictionaryTest, DeletesWhatIsStillFiledWhenItIsDeleted) {
    // Created with new so that the test decides when the destructor runs and can count on both
    // sides of it.
    auto* dictionary = new OxRxDictionary;
    auto* kept = new Counted;
    auto* taken = new Counted;
    dictionary->atPut("kept", kept);
    dictionary->atPut("taken", taken);
    EXPECT_EQ(Counted::alive, 2);

    EXPECT_EQ(dictionary->remove("taken"), taken);
    // The first remove took the entry out, so a repeat finds nothing and must not return the same
    // pointer again.
    EXPECT_EQ(dictionary->remove("taken"), nullptr);
    EXPECT_EQ(dictionary->lookup("taken"), nullptr);
    delete dictionary;
    EXPECT_EQ(Counted::alive, 1);  // only the one still filed went with it
    // remove passed ownership to the test, so the dictionary's destructor left this object alone.
    delete taken;
}

TEST_F(DictionaryTest, HandsADisplacedObjectBackToTheCaller) {
    OxRxDictionary dictionary;
    auto* first = new Counted;
    auto* second = new Counted;
    EXPECT_EQ(dictionary.atPut("key", first), nullptr);
    EXPECT_EQ(dictionary.atPut("key", second), first);
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_EQ(dictionary.lookup("key"), second);
    EXPECT_EQ(dictionary.numEntries(), 1);
    // Displaced, so the dictionary will no longer delete it. The second object is still filed and
    // goes with the dictionary at the end of the test.
    delete first;
    // Filing the same object again displaces nothing, so the caller is not told to delete it.
    EXPECT_EQ(dictionary.atPut("key", second), nullptr);
    EXPECT_EQ(dictionary.lookup("key"), second);
}

TEST_F(DictionaryTest, KeysComeInAscendingOrder) {
    OxRxDictionary dictionary;
    // Filed out of order on purpose: a dictionary that kept the order of filing would fail the
    // next check.
    for (const char* key : {"delta", "alpha", "charlie", "bravo"}) dictionary.atPut(key, new Counted);
    EXPECT_EQ(keysOf(dictionary), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
    // With four entries the valid indexes are 0 to 3, so -1 and 4 are the nearest ones outside.
    EXPECT_EQ(dictionary.keyAt(-1), nullptr);
    EXPECT_EQ(dictionary.keyAt(4), nullptr);
    // The object that remove returns is deleted at once, and the later keys move up to close the
    // gap.
    delete dictionary.remove("bravo");
    EXPECT_EQ(keysOf(dictionary), (std::vector<std::string>{"alpha", "charlie", "delta"}));
}

TEST_F(DictionaryTest, NullKeysAndObjectsFileNothing) {
    OxRxDictionary dictionary;
    std::unique_ptr<Counted> object(new Counted);
    EXPECT_EQ(dictionary.atPut(nullptr, object.get()), nullptr);
    EXPECT_EQ(dictionary.atPut("key", nullptr), nullptr);
    EXPECT_EQ(dictionary.numEntries(), 0);
    EXPECT_EQ(dictionary.lookup(nullptr), nullptr);
    EXPECT_EQ(dictionary.remove(nullptr), nullptr);
    EXPECT_EQ(Counted::alive, 1);  // still the caller's; unique_ptr deletes it once
}

#if ORMA_HOOK_REACHES_HOST
// Looking a key up or taking it out makes no string of the key: modules do both, also when
// memory has run out, and a look-up must not throw back at them.
TEST(DictionaryLookUp, NeedsNoMemory) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    OxRxDictionary dictionary;
    const char* const key = "a key too long to be held inside a string";
    auto* object = new OxRxObject;
    ASSERT_EQ(dictionary.atPut(key, object), nullptr);
    OxRxObject* found = nullptr;
    OxRxObject* absent = object;
    OxRxObject* removed = nullptr;
    {
        const AllocationWatch watch;
        AllocationHook::failAllocation(1, /*andAllAfter=*/true);
        found = dictionary.lookup(key);
        absent = dictionary.lookup("another key too long to be held inside a string");
        removed = dictionary.remove(key);
    }
    EXPECT_EQ(found, object);
    EXPECT_EQ(absent, nullptr);
    EXPECT_EQ(removed, object);
    delete removed;
}
#endif

TEST(SystemRegistry, HoldsTheClassAndServiceDictionariesAndTheLinker) {
    OxRxDictionary* registry = oxrxSysRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry, oxrxSysRegistry());
    EXPECT_EQ(registry->isA(), OxRxDictionary::desc());
    // The whole list is compared, so an additional entry in the registry fails this test too.
    EXPECT_EQ(keysOf(*registry), (std::vector<std::string>{"ClassDictionary", "DynamicLinker", "ServiceDictionary"}));
    EXPECT_EQ(registry->lookup("ClassDictionary")->isA(), OxRxDictionary::desc());
    EXPECT_EQ(registry->lookup("ServiceDictionary")->isA(), OxRxDictionary::desc());
    EXPECT_EQ(registry->lookup("DynamicLinker")->isA(), OxRxDynamicLinker::desc());
}

// The cast is unchecked. It relies on the registry filing an OxRxDictionary under this name, which
// the isA() check in the test above confirms.
OxRxDictionary* serviceDictionary() {
    return static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ServiceDictionary"));
}

TEST(Services, AreFiledUnderTheirNameAndOwnedByTheServiceDictionary) {
    OxRxService* service = oxrxRegisterService("TestService");
    ASSERT_NE(service, nullptr);
    EXPECT_STREQ(service->name(), "TestService");
    EXPECT_EQ(service->isA(), OxRxService::desc());
    EXPECT_EQ(serviceDictionary()->lookup("TestService"), service);

    // A second registration neither replaces nor returns the service that holds the name.
    EXPECT_EQ(oxrxRegisterService("TestService"), nullptr);  // taken
    EXPECT_EQ(serviceDictionary()->lookup("TestService"), service);
    EXPECT_EQ(oxrxRegisterService(nullptr), nullptr);
    EXPECT_EQ(oxrxRegisterService(""), nullptr);

    // Take it out before deleting it. Deleted while still filed, it would leave the dictionary
    // with a dangling pointer that it owns.
    EXPECT_EQ(serviceDictionary()->remove("TestService"), service);
    delete service;
    OxRxService* again = oxrxRegisterService("TestService");
    EXPECT_NE(again, nullptr);
    // The registry is shared by the whole process, so a service left here would make the first
    // registration fail if the test ran again.
    delete serviceDictionary()->remove("TestService");
}

}  // namespace
