// A client module, as another module of the host would be: compiled against the public headers
// only, linked only against the host, loaded by the host after the hyperlink module. It finds
// the extension by its class name in the class dictionary and calls the operations of the
// extension, of the collections it hands out and of their hyperlinks purely by their places in
// the operation tables, in the published orders; it never uses the C++ declarations to call
// them. Its one test entry, clientRunTableChecks, returns the number of failed checks and
// describes them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/database.h"
#include "host/runtime.h"
#include "hyperlink/collection.h"
#include "hyperlink/hyperlink.h"
#include "module/hyperlink_pe.h"

#if !defined(__GNUC__)
#error "the table places below are those of the Itanium C++ ABI (GCC, clang, mingw-w64)"
#endif

#if defined(_WIN32)
#define CLIENT_EXPORT __declspec(dllexport)
#else
#define CLIENT_EXPORT __attribute__((visibility("default")))
#endif

// Member functions of 32-bit Windows take the object in a register (thiscall).
#if defined(__MINGW32__) && defined(__i386__)
#define CLIENT_MEMBER_CALL __attribute__((thiscall))
#else
#define CLIENT_MEMBER_CALL
#endif

namespace {

// The published orders count the destructor once, first. This ABI gives a virtual destructor
// two entries (the complete-object and the deleting destructor), so the operation of order k
// (counting the destructor as 1) has entry k from the second on, and the deleting destructor,
// which frees the object, is entry 1.
constexpr int kDeletingDestructor = 1;

// OxDbEntityHyperlinkPE: the six operations of OxRxObject, then the seven hyperlink operations,
// each object-set form before the single-object form of its name.
namespace ExtensionOrder {
constexpr int kIsA = 2, kClone = 3, kCopyFrom = 4, kIsEqualTo = 5, kComparedTo = 6;
constexpr int kReadSet = 7, kReadObject = 8, kStore = 9, kCountSet = 10, kCountObject = 11,
              kHasSet = 12, kHasObject = 13;
}  // namespace ExtensionOrder

// OxDbHyperlinkCollection.
namespace CollectionOrder {
constexpr int kAddHead = 2, kAddTail = 3, kAddAt = 4, kRemoveHead = 5, kRemoveTail = 6, kRemoveAt = 7,
              kCount = 8, kItem = 9;
}  // namespace CollectionOrder

// OxDbHyperlink.
namespace HyperlinkOrder {
constexpr int kName = 2, kSetName = 3, kDescription = 4, kSetDescription = 5, kSubLocation = 6,
              kSetSubLocation = 7, kDisplayString = 8, kIsOutermost = 9, kNestingLevel = 10;
}  // namespace HyperlinkOrder

/// Calls entry `entry` of the operation table of `object` with `arguments`, as a member
/// function returning R.
template <typename R, typename... Arguments>
R callEntry(const void* object, int entry, Arguments... arguments) {
    using Function = R(CLIENT_MEMBER_CALL*)(const void*, Arguments...);
    // An object with virtual functions begins with the pointer to its table, so reading its first
    // word gives the table. The address must be that of the object part whose table is meant; a
    // pointer adjusted to another base could select other entries.
    void* const* table = *static_cast<void* const* const*>(object);
    // The object goes first, in the place where a member function expects `this`. R and the
    // argument types are all the compiler knows of the operation here: a wrong type or place still
    // compiles and goes wrong only at run time.
    return reinterpret_cast<Function>(table[entry])(object, arguments...);
}

using Status = Orma::ErrorStatus;
using Collection = OxDbHyperlinkCollection*;
using IdArray = OxDbObjectIdArray*;

class Checks {
public:
    void expect(bool condition, const std::string& what) {
        if (condition) return;
        ++failures;
        report += what + "\n";
    }
    void expectText(const char* got, const char* due, const std::string& what) {
        expect(got != nullptr && std::strcmp(got, due) == 0,
               what + ": \"" + (got != nullptr ? got : "(null)") + "\", expected \"" + due + "\"");
    }
    void expectStatus(Status got, Status due, const std::string& what) {
        expect(got == due, what + ": " + Orma::statusName(got) + ", expected " + Orma::statusName(due));
    }
    int failures = 0;
    std::string report;
};

// A hyperlink, reached through its table only.
struct HyperlinkCalls {
    // Borrowed: this wrapper never frees the hyperlink. The setters can be const because they
    // change the object pointed to, not this pointer.
    const void* hyperlink;
    const char* name() const { return callEntry<const char*>(hyperlink, HyperlinkOrder::kName); }
    const char* description() const { return callEntry<const char*>(hyperlink, HyperlinkOrder::kDescription); }
    const char* subLocation() const { return callEntry<const char*>(hyperlink, HyperlinkOrder::kSubLocation); }
    const char* displayString() const {
        return callEntry<const char*>(hyperlink, HyperlinkOrder::kDisplayString);
    }
    bool isOutermost() const { return callEntry<bool>(hyperlink, HyperlinkOrder::kIsOutermost); }
    std::int32_t nestingLevel() const { return callEntry<std::int32_t>(hyperlink, HyperlinkOrder::kNestingLevel); }
    void setName(const char* text) const { callEntry<void>(hyperlink, HyperlinkOrder::kSetName, text); }
    void setDescription(const char* text) const {
        callEntry<void>(hyperlink, HyperlinkOrder::kSetDescription, text);
    }
    void setSubLocation(const char* text) const {
        callEntry<void>(hyperlink, HyperlinkOrder::kSetSubLocation, text);
    }
};

// A collection, reached through its table only.
struct CollectionCalls {
    const void* collection;
    void addHead(const char* n, const char* d, const char* s) const {
        callEntry<void>(collection, CollectionOrder::kAddHead, n, d, s);
    }
    void addTail(const char* n, const char* d, const char* s) const {
        callEntry<void>(collection, CollectionOrder::kAddTail, n, d, s);
    }
    void addAt(std::int32_t index, const char* n, const char* d, const char* s) const {
        callEntry<void>(collection, CollectionOrder::kAddAt, index, n, d, s);
    }
    void removeHead() const { callEntry<void>(collection, CollectionOrder::kRemoveHead); }
    void removeTail() const { callEntry<void>(collection, CollectionOrder::kRemoveTail); }
    void removeAt(std::int32_t index) const { callEntry<void>(collection, CollectionOrder::kRemoveAt, index); }
    std::int32_t count() const { return callEntry<std::int32_t>(collection, CollectionOrder::kCount); }
    HyperlinkCalls item(std::int32_t index) const {
        return HyperlinkCalls{callEntry<const void*>(collection, CollectionOrder::kItem, index)};
    }
    // Calling the deleting destructor through the table leaves the freeing to the class's own
    // code, so the memory goes back through the deallocation function chosen there, not one chosen
    // by this module.
    void destroy() const { callEntry<void>(collection, kDeletingDestructor); }
};

// The extension, reached through its table only.
struct ExtensionCalls {
    const void* pe;
    // The argument types are spelled out because deduction would drop the references: Collection&
    // would become a plain pointer passed by value, while the operation expects the address of the
    // caller's variable to write its result to.
    Status readSet(IdArray& ids, Collection& out, bool oneOnly, bool ignoreBlockDef) const {
        return callEntry<Status, IdArray&, Collection&, bool, bool>(pe, ExtensionOrder::kReadSet, ids, out,
                                                                    oneOnly, ignoreBlockDef);
    }
    Status readObject(OxDbObject* object, Collection& out, bool oneOnly, bool ignoreBlockDef) const {
        return callEntry<Status, OxDbObject*, Collection&, bool, bool>(pe, ExtensionOrder::kReadObject, object,
                                                                       out, oneOnly, ignoreBlockDef);
    }
    Status store(OxDbObject* object, Collection collection) const {
        return callEntry<Status, OxDbObject*, Collection>(pe, ExtensionOrder::kStore, object, collection);
    }
    Status countSet(IdArray& ids, std::int32_t& count, bool ignoreBlockDef) const {
        return callEntry<Status, IdArray&, std::int32_t&, bool>(pe, ExtensionOrder::kCountSet, ids, count,
                                                               ignoreBlockDef);
    }
    Status countObject(OxDbObject* object, std::int32_t& count, bool ignoreBlockDef) const {
        return callEntry<Status, OxDbObject*, std::int32_t&, bool>(pe, ExtensionOrder::kCountObject, object,
                                                                  count, ignoreBlockDef);
    }
    Status hasSet(IdArray& ids, bool& has, bool ignoreBlockDef) const {
        return callEntry<Status, IdArray&, bool&, bool>(pe, ExtensionOrder::kHasSet, ids, has, ignoreBlockDef);
    }
    Status hasObject(OxDbObject* object, bool& has, bool ignoreBlockDef) const {
        return callEntry<Status, OxDbObject*, bool&, bool>(pe, ExtensionOrder::kHasObject, object, has,
                                                           ignoreBlockDef);
    }
};

// Records a failed open and still returns the pointer, which is null unless the host set it. The
// caller closes the object, since the last check counts what is still open.
OxDbObject* open(Checks& checks, OxDbObjectId id, OxDb::OpenMode mode) {
    OxDbObject* object = nullptr;
    checks.expectStatus(oxdbOpenOxDbObject(object, id, mode), Orma::eOk, "open");
    return object;
}

// Writes each hyperlink as name@level, joined by commas: a and b at level 0 give "a@0,b@0", and an
// empty collection gives an empty string. One comparison thus covers count, order, names and
// levels together.
std::string namesOf(const CollectionCalls& collection) {
    std::string names;
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        const HyperlinkCalls h = collection.item(i);
        names += std::string(i > 0 ? "," : "") + h.name() + "@" + std::to_string(h.nestingLevel());
    }
    return names;
}

void checkRuntimeEntries(Checks& checks, const void* pe, OxRxClass* cls) {
    OxRxDictionary unrelated;
    checks.expect(callEntry<OxRxClass*>(pe, ExtensionOrder::kIsA) == cls, "isA is the class found by name");
    checks.expect(callEntry<OxRxObject*>(pe, ExtensionOrder::kClone) == nullptr, "clone gives no copy");
    checks.expectStatus(callEntry<Status, const OxRxObject*>(pe, ExtensionOrder::kCopyFrom, &unrelated),
                        Orma::eNotApplicable, "copyFrom");
    // The cast from void* moves no address, so it holds only when the OxRxObject part lies at the
    // start of the extension, which the table call needs as well.
    checks.expect(callEntry<bool, const OxRxObject*>(pe, ExtensionOrder::kIsEqualTo,
                                                     static_cast<const OxRxObject*>(pe)),
                  "isEqualTo itself");
    checks.expect(!callEntry<bool, const OxRxObject*>(pe, ExtensionOrder::kIsEqualTo, &unrelated),
                  "isEqualTo another object");
    checks.expect(callEntry<OxRx::Ordering, const OxRxObject*>(pe, ExtensionOrder::kComparedTo, &unrelated) ==
                      OxRx::kNotOrderable,
                  "comparedTo");
}

// Builds hyperlinks through the collection's and the hyperlink's tables, stores them on an
// entity and on a block definition, and reads, counts and tests them back every way.
void checkHyperlinkEntries(Checks& checks, const ExtensionCalls& pe) {
    OxDbDatabase db;
    OxDbObjectId entity, definition, reference;
    checks.expectStatus(db.addObject(new OxDbLine, entity), Orma::eOk, "add the entity");
    checks.expectStatus(db.addObject(new OxDbBlockTableRecord, definition), Orma::eOk, "add the definition");
    auto* blockReference = new OxDbBlockReference;
    (void)blockReference->setBlockTableRecord(definition);
    checks.expectStatus(db.addObject(blockReference, reference), Orma::eOk, "add the reference");

    // The entity: an empty read, filled through the collection's table, stored.
    OxDbObject* object = open(checks, entity, OxDb::kForWrite);
    Collection read = nullptr;
    checks.expectStatus(pe.readObject(object, read, false, false), Orma::eOk, "read an object without hyperlinks");
    checks.expect(read != nullptr, "the read hands out a collection");
    if (read == nullptr) return;
    const CollectionCalls links{read};
    checks.expect(links.count() == 0, "a new read of nothing is empty");
    // The list builds up step by step: b; then a,b; then c at index 2, which equals the count and
    // so appends; then x at index 1, before b, giving a,x,b,c. An insertion index is the place the
    // new hyperlink takes.
    links.addTail("b", "B", "");
    links.addHead("a", "", "");
    links.addAt(2, "c", "", "p3");
    links.addAt(1, "x", "", "");
    checks.expectText(namesOf(links).c_str(), "a@0,x@0,b@0,c@0", "after addTail, addHead and addAt");
    links.removeAt(1);
    checks.expectText(namesOf(links).c_str(), "a@0,b@0,c@0", "after removeAt");

    const HyperlinkCalls first = links.item(0);
    first.setName("renamed");
    first.setDescription("described");
    first.setSubLocation("located");
    checks.expectText(first.name(), "renamed", "setName then name");
    checks.expectText(first.description(), "described", "setDescription then description");
    checks.expectText(first.subLocation(), "located", "setSubLocation then subLocation");
    // With a description present, it is shown in place of the name and the sub-location, both of
    // which are set at this point.
    checks.expectText(first.displayString(), "described", "displayString with a description");
    // Puts back the texts this hyperlink was added with, because later reads of the entity look
    // for a@0, and leaves the name alone for the next display check.
    first.setName("a");
    first.setDescription("");
    first.setSubLocation("");
    checks.expectText(first.displayString(), "a", "displayString of a name alone");
    // This hyperlink was added with an empty description, so the name and the sub-location are
    // joined: c and p3 give "c - p3".
    checks.expectText(links.item(2).displayString(), "c - p3", "displayString of a name and a sub-location");
    checks.expect(first.isOutermost() && first.nestingLevel() == 0, "a new hyperlink is outermost, level 0");

    // Storing does not take the collection over: it is still destroyed here afterwards, and the
    // reads further down must find the hyperlinks without it.
    checks.expectStatus(pe.store(object, read), Orma::eOk, "store on the entity");
    links.destroy();
    (void)object->close();

    // The definition, through a block reference.
    object = open(checks, definition, OxDb::kForWrite);
    // Cleared because it still holds the address of the collection just destroyed; after a read
    // that wrote nothing, that stale address would pass the null test.
    read = nullptr;
    checks.expectStatus(pe.readObject(object, read, false, false), Orma::eOk, "read the definition");
    if (read != nullptr) {
        const CollectionCalls defined{read};
        defined.addTail("d", "", "");
        checks.expectStatus(pe.store(object, read), Orma::eOk, "store on the definition");
        defined.destroy();
    }
    (void)object->close();

    object = open(checks, entity, OxDb::kForRead);
    // A count of -1 can't be a right answer, so a call that reports success without writing the
    // count is caught.
    std::int32_t count = -1;
    bool has = false;
    checks.expectStatus(pe.countObject(object, count, false), Orma::eOk, "count of the entity");
    checks.expect(count == 3, "count of the entity is 3, not " + std::to_string(count));
    checks.expectStatus(pe.hasObject(object, has, false), Orma::eOk, "test of the entity");
    checks.expect(has, "the entity has hyperlinks");
    read = nullptr;
    // With oneOnly the result holds a single hyperlink, here the first of a, b and c.
    checks.expectStatus(pe.readObject(object, read, true, false), Orma::eOk, "read the entity, oneOnly");
    if (read != nullptr) {
        checks.expectText(namesOf(CollectionCalls{read}).c_str(), "a@0", "the entity, oneOnly");
        CollectionCalls{read}.destroy();
    }
    (void)object->close();

    // The reference was given no hyperlinks of its own; d comes from its definition, one level in,
    // hence d@1.
    object = open(checks, reference, OxDb::kForRead);
    read = nullptr;
    checks.expectStatus(pe.readObject(object, read, false, false), Orma::eOk, "read the reference");
    if (read != nullptr) {
        const CollectionCalls shown{read};
        checks.expectText(namesOf(shown).c_str(), "d@1", "the reference gives its definition's");
        if (shown.count() == 1) checks.expect(!shown.item(0).isOutermost(), "level 1 is not outermost");
        shown.destroy();
    }
    // The last argument leaves the definition out. `count` still holds the entity's 3, so a 0 has
    // to have been written by this call.
    checks.expectStatus(pe.countObject(object, count, true), Orma::eOk, "count of the reference alone");
    checks.expect(count == 0, "the reference alone holds none");
    (void)object->close();

    OxDbObjectIdArray array;
    (void)array.append(entity);
    (void)array.append(reference);
    // The set operations take the pointer by reference, so they need a variable to bind to rather
    // than the address of the array.
    IdArray ids = &array;
    read = nullptr;
    checks.expectStatus(pe.readSet(ids, read, false, false), Orma::eOk, "read the set");
    checks.expect(ids == &array, "the set read leaves the caller's pointer");
    if (read != nullptr) {
        const CollectionCalls gathered{read};
        // The entity's three come first, in the order of the ids, then the definition's one. The
        // same d that had level 1 when read from the reference alone has level 2 when read as part
        // of a set.
        checks.expectText(namesOf(gathered).c_str(), "a@0,b@0,c@0,d@2", "the set");
        // From a,b,c,d: removing the head leaves b,c,d, removing the tail leaves b,c, and index 0
        // is then b, so c remains.
        gathered.removeHead();
        gathered.removeTail();
        gathered.removeAt(0);
        checks.expectText(namesOf(gathered).c_str(), "c@0", "after removeHead, removeTail and removeAt");
        gathered.destroy();
    }
    checks.expectStatus(pe.countSet(ids, count, false), Orma::eOk, "count of the set");
    checks.expect(count == 4, "count of the set is 4, not " + std::to_string(count));
    has = false;
    // Block definitions are ignored here, so the answer has to come from the entity's own
    // hyperlinks; the reference alone holds none.
    checks.expectStatus(pe.hasSet(ids, has, true), Orma::eOk, "test of the set");
    checks.expect(has, "the set has hyperlinks");
    checks.expect(db.numOpenObjects() == 0, "nothing is left open");
}

// Carries the exchange from one oxrxGetApiVersion call to the next; 0 means that the next call
// starts a new one.
int gHandshakeState = 0;

}  // namespace

extern "C" {

// Answers the first call with the version and later ones with a running exclusive-or of the
// version and the values given. If the version were 24, a first value of 5 would return 24 and
// keep 5 ^ 24 = 29, and a second value of 3 would return 29 ^ 3 = 30.
CLIENT_EXPORT int oxrxGetApiVersion(int value) {
    const int version = static_cast<int>(OxRx::kApiVersion);
    int result;
    if (gHandshakeState == 0) {
        gHandshakeState = value ^ version;
        result = version;
    } else {
        gHandshakeState ^= value;
        result = gHandshakeState;
    }
    // A value of 0 ends the exchange after the answer is worked out, so this call still gets its
    // result and the next one begins again with the version.
    if (value == 0) gHandshakeState = 0;
    return result;
}

CLIENT_EXPORT int oxrxEntryPoint(int, void*) { return 0; }

/// Runs the checks; the number that failed, with one line each in `report` (cut to fit).
CLIENT_EXPORT int clientRunTableChecks(char* report, int reportSize) {
    Checks checks;
    // Each later lookup runs only if the one before it succeeded, so a missing dictionary, class
    // or extension ends as a recorded failure and no table is read through a null pointer.
    auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
    auto* cls = classes == nullptr ? nullptr
                                   : static_cast<OxRxClass*>(classes->lookup("OxDbEntityHyperlinkPE"));
    checks.expect(cls != nullptr, "the class OxDbEntityHyperlinkPE is in the class dictionary");
    const void* pe = cls == nullptr ? nullptr : OxDbObject::desc()->queryX(cls);
    checks.expect(pe != nullptr, "database objects carry the extension");
    if (pe != nullptr) {
        checkRuntimeEntries(checks, pe, cls);
        checkHyperlinkEntries(checks, ExtensionCalls{pe});
    }
    // snprintf cuts the text to the buffer and ends it with a null character, so a long report
    // loses its tail while the returned count stays whole. A caller that wants the count alone can
    // pass null.
    if (report != nullptr && reportSize > 0) std::snprintf(report, static_cast<std::size_t>(reportSize), "%s", checks.report.c_str());
    return checks.failures;
}

}  // extern "C"
