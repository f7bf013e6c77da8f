// The runtime class system: the built-in tree, protocol extensions and class registration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/runtime.h"
#include "testing/allocation_hook.h"

namespace {

// The registry hands back a general object, and the cast to a dictionary is not checked at run
// time, so the key must be the one the class dictionary is filed under.
OxRxDictionary* classDictionary() {
    return static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
}

// Gives null for a name that is not registered; the tests use this to see that a class is gone.
OxRxClass* registeredClass(const char* name) {
    return static_cast<OxRxClass*>(classDictionary()->lookup(name));
}

// Deletes the classes a test registers, newest first, whatever the test's outcome.
class ClassSystemTest : public ::testing::Test {
protected:
    // Makes a bare class, with no flags, no constructor and no names besides its own. A refused
    // registration returns null and is not recorded, so TearDown has nothing to delete for it.
    OxRxClass* makeClass(const char* name, const char* parent) {
        OxRxClass* cls = newOxRxClass(name, parent, 0, nullptr, nullptr, nullptr);
        if (cls != nullptr) mMade.push_back(cls);
        return cls;
    }
    // Call this before a test deletes a class itself. Otherwise TearDown would pass the dead
    // pointer to deleteOxRxClass a second time. It returns right after the erase, which makes the
    // iterator invalid.
    void forget(OxRxClass* cls) {
        for (auto it = mMade.begin(); it != mMade.end(); ++it) {
            if (*it == cls) {
                mMade.erase(it);
                return;
            }
        }
    }
    // gtest runs this after a failed ASSERT too, so a class from one test cannot block the same
    // name in the next.
    void TearDown() override {
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it) deleteOxRxClass(*it);
    }

private:
    // Kept in order of registration, which TearDown walks backwards.
    std::vector<OxRxClass*> mMade;
};

// An extension object; plain OxRxObject would do, but a name helps a failing check.
struct Extension : OxRxObject {
    explicit Extension(const char* what) : what(what) {}
    std::string what;
};

struct BuiltInCase {
    const char* name;
    const char* parent;  // null for the root
    // Tells whether create() is expected to return an object or null.
    bool constructible;
};

// gtest finds this function by its name and prints the class name for a failing case.
void PrintTo(const BuiltInCase& c, std::ostream* os) { *os << c.name; }

// The parent column spells out the tree link by link. OxDbRegAppTableRecord has a parent but no
// constructor, so create() must give null for it.
const BuiltInCase kBuiltIns[] = {
    {"OxRxObject", nullptr, false},
    {"OxRxClass", "OxRxObject", false},
    {"OxRxDictionary", "OxRxObject", false},
    {"OxRxService", "OxRxObject", false},
    {"OxRxDynamicLinker", "OxRxObject", false},
    {"OxDbObject", "OxRxObject", false},
    {"OxDbEntity", "OxDbObject", false},
    {"OxDbLine", "OxDbEntity", true},
    {"OxDbCircle", "OxDbEntity", true},
    {"OxDbBlockReference", "OxDbEntity", true},
    {"OxDbBlockTableRecord", "OxDbObject", true},
    {"OxDbDictionary", "OxDbObject", true},
    {"OxDbRegAppTableRecord", "OxDbObject", false},
};

class BuiltInClassTest : public ::testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInClassTest, IsRegisteredBelowItsParent) {
    const BuiltInCase& c = GetParam();
    OxRxClass* cls = registeredClass(c.name);
    // Stops the test here if the name is missing, as the lines below follow the pointer.
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls->name(), c.name);
    // The class objects are themselves of class OxRxClass, including the one that describes
    // OxRxClass.
    EXPECT_EQ(cls->isA(), OxRxClass::desc());
    if (c.parent == nullptr) {
        EXPECT_EQ(cls->myParent(), nullptr);
    } else {
        ASSERT_NE(cls->myParent(), nullptr);
        EXPECT_STREQ(cls->myParent()->name(), c.parent);
    }
    // A class counts as derived from itself, all the built-in ones lead up to OxRxObject, and a
    // null class is answered with false.
    EXPECT_TRUE(cls->isDerivedFrom(cls));
    EXPECT_TRUE(cls->isDerivedFrom(OxRxObject::desc()));
    EXPECT_FALSE(cls->isDerivedFrom(nullptr));
}

TEST_P(BuiltInClassTest, CreatesObjectsOfItselfWhenItHasAConstructor) {
    const BuiltInCase& c = GetParam();
    // The caller owns what create() returns, so a unique_ptr takes it at once.
    std::unique_ptr<OxRxObject> object(registeredClass(c.name)->create());
    if (!c.constructible) {
        EXPECT_EQ(object, nullptr);
        return;
    }
    ASSERT_NE(object, nullptr);
    // The new object must report exactly the class that made it, not one of its bases.
    EXPECT_EQ(object->isA(), registeredClass(c.name));
}

// Deleting a built-in class must do nothing at all. The same lookup and name are checked
// afterwards, since other tests in the process rely on these classes.
TEST_P(BuiltInClassTest, CannotBeDeleted) {
    OxRxClass* cls = registeredClass(GetParam().name);
    deleteOxRxClass(cls);
    EXPECT_EQ(registeredClass(GetParam().name), cls);
    EXPECT_STREQ(cls->name(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Host, BuiltInClassTest, ::testing::ValuesIn(kBuiltIns),
                         [](const ::testing::TestParamInfo<BuiltInCase>& info) { return std::string(info.param.name); });

// The static descriptor and the registry entry must be one and the same object, because classes
// are compared by pointer here.
TEST(BuiltInClasses, DescriptorsAreTheRegisteredClasses) {
    EXPECT_EQ(OxRxObject::desc(), registeredClass("OxRxObject"));
    EXPECT_EQ(OxRxClass::desc(), registeredClass("OxRxClass"));
    EXPECT_EQ(OxRxDictionary::desc(), registeredClass("OxRxDictionary"));
    EXPECT_EQ(OxRxService::desc(), registeredClass("OxRxService"));
    EXPECT_EQ(OxRxDynamicLinker::desc(), registeredClass("OxRxDynamicLinker"));
    EXPECT_EQ(OxDbObject::desc(), registeredClass("OxDbObject"));
    EXPECT_EQ(OxDbEntity::desc(), registeredClass("OxDbEntity"));
    EXPECT_EQ(OxDbBlockReference::desc(), registeredClass("OxDbBlockReference"));
    EXPECT_EQ(OxDbBlockTableRecord::desc(), registeredClass("OxDbBlockTableRecord"));
}

TEST(BuiltInClasses, BlockDefinitionsAndDictionariesAreNotEntities) {
    EXPECT_TRUE(OxDbBlockReference::desc()->isDerivedFrom(OxDbEntity::desc()));
    EXPECT_TRUE(OxDbLine::desc()->isDerivedFrom(OxDbObject::desc()));
    EXPECT_FALSE(OxDbBlockTableRecord::desc()->isDerivedFrom(OxDbEntity::desc()));
    EXPECT_FALSE(OxDbDictionary::desc()->isDerivedFrom(OxDbEntity::desc()));
    // Derivation runs one way: a line is an entity, but an entity is not a line.
    EXPECT_FALSE(OxDbEntity::desc()->isDerivedFrom(OxDbLine::desc()));
    EXPECT_FALSE(OxDbObject::desc()->isDerivedFrom(OxRxDictionary::desc()));
}

TEST(RootObject, KeepsTheDocumentedDefaults) {
    OxRxObject a;
    OxRxObject b;
    EXPECT_EQ(a.isA(), OxRxObject::desc());
    EXPECT_EQ(a.clone(), nullptr);
    EXPECT_EQ(a.copyFrom(&b), Orma::eNotApplicable);
    // Equality is identity at the root: a equals itself, but not b, although both were made the
    // same way.
    EXPECT_TRUE(a.isEqualTo(&a));
    EXPECT_FALSE(a.isEqualTo(&b));
    EXPECT_EQ(a.comparedTo(&b), OxRx::kNotOrderable);
}

// The difference between two lookups is tested here: queryX climbs from a class to its parents
// until it finds something, while getX looks at the one class it is called on.
TEST_F(ClassSystemTest, ExtensionOnABaseIsFoundFromEveryDescendant) {
    OxRxClass* ext = makeClass("TestExtensionClass", "OxRxObject");
    ASSERT_NE(ext, nullptr);
    Extension onObject("on OxDbObject");
    // The return value is the object displaced by the new one, so null means the place was free.
    EXPECT_EQ(OxDbObject::desc()->addExtension(ext, &onObject), nullptr);

    OxDbLine line;
    OxDbDictionary dictionary;
    // The search goes from OxDbLine to OxDbEntity to OxDbObject and finds the extension there.
    EXPECT_EQ(line.queryX(ext), &onObject);
    EXPECT_EQ(dictionary.queryX(ext), &onObject);
    EXPECT_EQ(OxDbEntity::desc()->queryX(ext), &onObject);
    EXPECT_EQ(OxDbEntity::desc()->getX(ext), nullptr);  // filed on the base only
    // Despite its name, OxRxDictionary hangs directly below OxRxObject, so the climb does not pass
    // OxDbObject.
    OxRxDictionary notADatabaseObject;
    EXPECT_EQ(notADatabaseObject.queryX(ext), nullptr);

    // A nearer extension wins for its own subtree only.
    Extension onEntity("on OxDbEntity");
    EXPECT_EQ(OxDbEntity::desc()->addExtension(ext, &onEntity), nullptr);
    EXPECT_EQ(OxDbEntity::desc()->numExtensions(), 1);
    // The climb from the line meets OxDbEntity first and stops there; the dictionary's path leads
    // straight to OxDbObject and misses it.
    EXPECT_EQ(line.queryX(ext), &onEntity);
    EXPECT_EQ(dictionary.queryX(ext), &onObject);

    // Removal hands the object back, and a second removal has nothing left to return.
    EXPECT_EQ(OxDbEntity::desc()->removeExtension(ext), &onEntity);
    EXPECT_EQ(OxDbEntity::desc()->removeExtension(ext), nullptr);
    EXPECT_EQ(OxDbEntity::desc()->numExtensions(), 0);
    // With the nearer extension gone, the same query reaches the one on the base again.
    EXPECT_EQ(line.queryX(ext), &onObject);
    // The class OxDbObject outlives this test but onObject does not, so it has to be detached
    // before the function ends.
    EXPECT_EQ(OxDbObject::desc()->removeExtension(ext), &onObject);
    EXPECT_EQ(line.queryX(ext), nullptr);
}

TEST_F(ClassSystemTest, AttachingAgainDisplacesTheEarlierObject) {
    OxRxClass* ext = makeClass("TestExtensionClass", "OxRxObject");
    Extension first("first");
    Extension second("second");
    EXPECT_EQ(OxDbLine::desc()->addExtension(ext, &first), nullptr);
    EXPECT_EQ(OxDbLine::desc()->addExtension(ext, &second), &first);
    EXPECT_EQ(OxDbLine::desc()->addExtension(ext, &second), nullptr);  // itself is not displaced
    EXPECT_EQ(OxDbLine::desc()->numExtensions(), 1);
    EXPECT_EQ(OxDbLine::desc()->getX(ext), &second);
    EXPECT_EQ(OxDbLine::desc()->addExtension(ext, nullptr), &second);  // null detaches
    EXPECT_EQ(OxDbLine::desc()->getX(ext), nullptr);
    EXPECT_EQ(OxDbLine::desc()->addExtension(nullptr, &first), nullptr);
}

#if ORMA_HOOK_REACHES_HOST
// Modules attach their extensions while they load; when memory runs out the host attaches
// nothing and throws nothing back at them. The extensions go to a class made here, whose table
// of extensions has never held one: a class's table keeps its room after a removal, so that
// attaching to a class other tests used may need no memory at all.
TEST_F(ClassSystemTest, AttachingWithoutMemoryAttachesNothingAndThrowsNothing) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    OxRxClass* ext = makeClass("TestExtensionClass", "OxRxObject");
    OxRxClass* holder = makeClass("TestHolderClass", "OxDbEntity");
    ASSERT_NE(ext, nullptr);
    ASSERT_NE(holder, nullptr);
    Extension refused("refused");
    OxRxObject* displaced = &refused;
    {
        const AllocationWatch watch;
        AllocationHook::failAllocation(1, /*andAllAfter=*/true);
        displaced = holder->addExtension(ext, &refused);
    }
    EXPECT_EQ(displaced, nullptr);
    EXPECT_EQ(holder->getX(ext), nullptr);
    EXPECT_EQ(holder->numExtensions(), 0);
    // With memory again, the same call attaches: the refusal above was for want of memory.
    EXPECT_EQ(holder->addExtension(ext, &refused), nullptr);
    EXPECT_EQ(holder->getX(ext), &refused);
    holder->removeExtension(ext);
}
#endif

TEST_F(ClassSystemTest, DeletingAnExtensionClassDetachesWhatWasFiledUnderIt) {
    OxRxClass* ext = makeClass("TestExtensionClass", "OxRxObject");
    OxRxClass* keep = makeClass("TestOtherExtensionClass", "OxRxObject");
    Extension a("a");
    Extension b("b");
    Extension kept("kept");
    // The same extension class is used on a base and on a class further down, so deleting it has
    // to clear both places.
    OxDbObject::desc()->addExtension(ext, &a);
    OxDbLine::desc()->addExtension(ext, &b);
    OxDbLine::desc()->addExtension(keep, &kept);

    // Forgotten first, so that TearDown does not delete it again.
    forget(ext);
    deleteOxRxClass(ext);
    EXPECT_EQ(registeredClass("TestExtensionClass"), nullptr);
    // The stale pointer is only compared, never followed: nothing may still be filed under it.
    EXPECT_EQ(OxDbObject::desc()->getX(ext), nullptr);
    EXPECT_EQ(OxDbLine::desc()->getX(ext), nullptr);
    // Only what was filed under the deleted class may go; the other extension on the same class
    // stays.
    EXPECT_EQ(OxDbLine::desc()->getX(keep), &kept);
    OxDbLine::desc()->removeExtension(keep);

    // The name is free again.
    EXPECT_NE(makeClass("TestExtensionClass", "OxRxObject"), nullptr);
}

TEST_F(ClassSystemTest, ClassWithAMissingParentIsLinkedByBuildingTheHierarchy) {
    OxRxClass* child = makeClass("TestChild", "TestParent");
    ASSERT_NE(child, nullptr);
    // A missing parent does not stop the registration. The class just stands alone, and so is not
    // even derived from OxRxObject.
    EXPECT_EQ(child->myParent(), nullptr);
    EXPECT_FALSE(child->isDerivedFrom(OxRxObject::desc()));

    OxRxClass* parent = makeClass("TestParent", "OxDbEntity");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->myParent(), OxDbEntity::desc());  // its parent exists: linked at once
    // Registering the parent does not reach back to children that were waiting for it; that takes
    // the call below.
    EXPECT_EQ(child->myParent(), nullptr);

    oxrxBuildClassHierarchy();
    EXPECT_EQ(child->myParent(), parent);
    // The chain is now TestChild, TestParent, OxDbEntity, OxDbObject.
    EXPECT_TRUE(child->isDerivedFrom(OxDbObject::desc()));

    // An extension on a registered base reaches the newly linked class.
    OxRxClass* ext = makeClass("TestExtensionClass", "OxRxObject");
    Extension onEntity("on OxDbEntity");
    OxDbEntity::desc()->addExtension(ext, &onEntity);
    EXPECT_EQ(child->queryX(ext), &onEntity);
    OxDbEntity::desc()->removeExtension(ext);
}

TEST_F(ClassSystemTest, DeletingAParentUnlinksItsChildrenUntilItIsRegisteredAgain) {
    OxRxClass* parent = makeClass("TestParent", "OxRxObject");
    OxRxClass* child = makeClass("TestChild", "TestParent");
    // Linked without building the hierarchy, because the parent was there first.
    ASSERT_EQ(child->myParent(), parent);

    forget(parent);
    deleteOxRxClass(parent);
    // The child must drop its link when the parent goes, or it would point at a deleted class.
    EXPECT_EQ(child->myParent(), nullptr);
    oxrxBuildClassHierarchy();
    // Building again finds no class called TestParent, so the child stays unlinked.
    EXPECT_EQ(child->myParent(), nullptr);

    // The parent comes back under a different base. The child remembers its parent by name, so it
    // joins the new class and becomes derived from OxDbObject.
    OxRxClass* again = makeClass("TestParent", "OxDbObject");
    oxrxBuildClassHierarchy();
    EXPECT_EQ(child->myParent(), again);
    EXPECT_TRUE(child->isDerivedFrom(OxDbObject::desc()));
}

// At the first registration TestLoopB does not exist yet; by the second, both names are known. A
// closed ring would leave a climb to the root without an end.
TEST_F(ClassSystemTest, ParentsNamingEachOtherDoNotCloseALoop) {
    OxRxClass* a = makeClass("TestLoopA", "TestLoopB");
    OxRxClass* b = makeClass("TestLoopB", "TestLoopA");
    oxrxBuildClassHierarchy();
    // One of the two links is made, the other would close the loop.
    EXPECT_TRUE((a->myParent() == b) != (b->myParent() == a));
    // These calls must return at all: the climb stops at whichever class has no parent, and
    // OxRxObject is not on the way.
    EXPECT_FALSE(a->isDerivedFrom(OxRxObject::desc()));
    EXPECT_FALSE(b->isDerivedFrom(OxRxObject::desc()));
}

TEST_F(ClassSystemTest, RefusesTakenAndMissingNames) {
    OxRxClass* first = makeClass("TestDuplicate", "OxRxObject");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(makeClass("TestDuplicate", "OxDbObject"), nullptr);
    EXPECT_EQ(registeredClass("TestDuplicate"), first);
    // The refused request named another parent, and the class already registered must not have
    // taken it over.
    EXPECT_EQ(first->myParent(), OxRxObject::desc());
    EXPECT_EQ(makeClass("OxDbLine", "OxRxObject"), nullptr);
    EXPECT_EQ(registeredClass("OxDbLine"), OxDbLine::desc());
    // A class needs a name: null and the empty string are both refused, and neither leaves an
    // entry behind.
    EXPECT_EQ(makeClass(nullptr, "OxRxObject"), nullptr);
    EXPECT_EQ(makeClass("", "OxRxObject"), nullptr);
    EXPECT_EQ(classDictionary()->lookup(""), nullptr);
}

TEST_F(ClassSystemTest, KeepsWhatItWasCreatedWith) {
    OxRxClass* plain = makeClass("TestPlain", "OxRxObject");
    EXPECT_EQ(plain->proxyFlags(), 0);
    // The names were given as null and read back as empty strings, so callers need no null check
    // here.
    EXPECT_STREQ(plain->dxfName(), "");
    EXPECT_STREQ(plain->appName(), "");
    EXPECT_EQ(plain->create(), nullptr);

    // Registered directly and not through makeClass, so TearDown does not know of it and the test
    // deletes it by hand below.
    OxRxClass* full = newOxRxClass("TestFull", "OxRxObject", 3, [] { return new OxRxObject; },
                                   "TESTFULL", "TestApp");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->proxyFlags(), 3);
    EXPECT_STREQ(full->dxfName(), "TESTFULL");
    EXPECT_STREQ(full->appName(), "TestApp");
    // create() runs the function given above, and the new object belongs to the unique_ptr.
    std::unique_ptr<OxRxObject> made(full->create());
    EXPECT_NE(made, nullptr);
    deleteOxRxClass(full);
    EXPECT_EQ(registeredClass("TestFull"), nullptr);

    // A null parent is no error: it makes another root, which is not below OxRxObject.
    OxRxClass* root = makeClass("TestSecondRoot", nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->myParent(), nullptr);
    EXPECT_FALSE(root->isDerivedFrom(OxRxObject::desc()));
}

}  // namespace
