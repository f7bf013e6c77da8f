// A client module, as another module of the host would be: compiled against the public headers
// only, linked only against the host, loaded by the host after the hyperlink module. It finds
// the extension by its class name in the class dictionary and calls the operations of the
// extension, of the collections it hands out and of their hyperlinks purely by their places in
// the operation tables, in the published orders; it never uses the C++ declarations to call
// them. What it calls is the slot script of testing/cases/slot_script.h, which the host program
// of the build in Microsoft's C++ ABI runs too. Its one test entry, clientRunTableChecks,
// returns the number of failed checks and describes them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/database.h"
#include "host/runtime.h"
#include "hyperlink/collection.h"
#include "hyperlink/hyperlink.h"
#include "module/hyperlink_pe.h"
#include "testing/cases/slot_script.h"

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

// The script's state: its objects, the one it holds open and the collection it holds.
class SlotScriptRun {
public:
    SlotScriptRun(Checks& checks, const ExtensionCalls& pe) : mChecks(checks), mPe(pe) {
        checks.expectStatus(mDb.addObject(new OxDbLine, mIds[cases::kSlotEntity]), Orma::eOk, "add the entity");
        checks.expectStatus(mDb.addObject(new OxDbBlockTableRecord, mIds[cases::kSlotDefinition]), Orma::eOk,
                            "add the definition");
        auto* blockReference = new OxDbBlockReference;
        (void)blockReference->setBlockTableRecord(mIds[cases::kSlotDefinition]);
        checks.expectStatus(mDb.addObject(blockReference, mIds[cases::kSlotReference]), Orma::eOk, "add the reference");
        for (const cases::SlotObject member : cases::kSlotSet) (void)mSet.append(mIds[member]);
    }
    // What the script left behind is let go, and counts as a failure.
    ~SlotScriptRun() {
        mChecks.expect(mCollection == nullptr, "the script left a collection");
        if (mCollection != nullptr) CollectionCalls{mCollection}.destroy();
        mChecks.expect(mObject == nullptr, "the script left an object open");
        if (mObject != nullptr) (void)mObject->close();
        mChecks.expect(mDb.numOpenObjects() == 0, "nothing is left open");
    }

    /// Runs one step; false when the script cannot go on.
    bool run(const cases::SlotStep& step) {
        const std::string what = step.what;
        const bool oneOnly = (step.flags & cases::kSlotOneOnly) != 0;
        const bool ignoreBlockDef = (step.flags & cases::kSlotIgnoreBlockDef) != 0;
        switch (step.operation) {
            case cases::kSlotOpenForRead:
            case cases::kSlotOpenForWrite:
                if (mObject != nullptr) return fail(what + ": an object is open already");
                if (step.at < 0 || step.at > cases::kSlotReference) return fail(what + ": no such object");
                mChecks.expectStatus(oxdbOpenOxDbObject(mObject, mIds[step.at],
                                                        step.operation == cases::kSlotOpenForRead ? OxDb::kForRead
                                                                                                 : OxDb::kForWrite),
                                     Orma::eOk, what);
                return mObject != nullptr;
            case cases::kSlotClose:
                if (mObject == nullptr) return fail(what + ": no object is open");
                mChecks.expectStatus(mObject->close(), Orma::eOk, what);
                mObject = nullptr;
                return true;
            case cases::kSlotRead:
                if (mObject == nullptr) return fail(what + ": no object is open");
                if (mCollection != nullptr) return fail(what + ": a collection is held already");
                mChecks.expectStatus(mPe.readObject(mObject, mCollection, oneOnly, ignoreBlockDef), Orma::eOk, what);
                return handedOut(what);
            case cases::kSlotReadSet: {
                if (mCollection != nullptr) return fail(what + ": a collection is held already");
                IdArray ids = &mSet;
                mChecks.expectStatus(mPe.readSet(ids, mCollection, oneOnly, ignoreBlockDef), Orma::eOk, what);
                mChecks.expect(ids == &mSet, what + ": the set read leaves the caller's pointer");
                return handedOut(what);
            }
            case cases::kSlotCount:
            case cases::kSlotCountSet: {
                std::int32_t count = -1;
                IdArray ids = &mSet;
                if (step.operation == cases::kSlotCount && mObject == nullptr) return fail(what + ": no object is open");
                mChecks.expectStatus(step.operation == cases::kSlotCount ? mPe.countObject(mObject, count, ignoreBlockDef)
                                                                         : mPe.countSet(ids, count, ignoreBlockDef),
                                     Orma::eOk, what);
                mChecks.expect(count == step.value,
                               what + ": " + std::to_string(count) + ", expected " + std::to_string(step.value));
                return true;
            }
            case cases::kSlotHas:
            case cases::kSlotHasSet: {
                bool has = step.value == 0;
                IdArray ids = &mSet;
                if (step.operation == cases::kSlotHas && mObject == nullptr) return fail(what + ": no object is open");
                mChecks.expectStatus(step.operation == cases::kSlotHas ? mPe.hasObject(mObject, has, ignoreBlockDef)
                                                                       : mPe.hasSet(ids, has, ignoreBlockDef),
                                     Orma::eOk, what);
                mChecks.expect(has == (step.value != 0), what + ": " + (has ? "true" : "false"));
                return true;
            }
            default: break;
        }

        // The steps on the held collection.
        if (mCollection == nullptr) return fail(what + ": no collection is held");
        const CollectionCalls links{mCollection};
        switch (step.operation) {
            case cases::kSlotStore:
                if (mObject == nullptr) return fail(what + ": no object is open");
                mChecks.expectStatus(mPe.store(mObject, mCollection), Orma::eOk, what);
                return true;
            case cases::kSlotDestroy:
                links.destroy();
                mCollection = nullptr;
                return true;
            case cases::kSlotAddHead: links.addHead(step.text, step.description, step.subLocation); return true;
            case cases::kSlotAddTail: links.addTail(step.text, step.description, step.subLocation); return true;
            case cases::kSlotAddAt: links.addAt(step.at, step.text, step.description, step.subLocation); return true;
            case cases::kSlotRemoveHead: links.removeHead(); return true;
            case cases::kSlotRemoveTail: links.removeTail(); return true;
            case cases::kSlotRemoveAt: links.removeAt(step.at); return true;
            case cases::kSlotExpectCount:
                mChecks.expect(links.count() == step.value, what + ": " + std::to_string(links.count()) + ", expected " +
                                                                 std::to_string(step.value));
                return true;
            case cases::kSlotExpectNames: mChecks.expectText(namesOf(links).c_str(), step.text, what); return true;
            default: break;
        }

        // The steps on item(at).
        if (step.at < 0 || step.at >= links.count())
            return fail(what + ": no item " + std::to_string(step.at) + " among " + std::to_string(links.count()));
        const HyperlinkCalls item = links.item(step.at);
        switch (step.operation) {
            case cases::kSlotSetName: item.setName(step.text); return true;
            case cases::kSlotSetDescription: item.setDescription(step.text); return true;
            case cases::kSlotSetSubLocation: item.setSubLocation(step.text); return true;
            case cases::kSlotExpectName: mChecks.expectText(item.name(), step.text, what); return true;
            case cases::kSlotExpectDescription: mChecks.expectText(item.description(), step.text, what); return true;
            case cases::kSlotExpectSubLocation: mChecks.expectText(item.subLocation(), step.text, what); return true;
            case cases::kSlotExpectDisplayString: mChecks.expectText(item.displayString(), step.text, what); return true;
            case cases::kSlotExpectLevel:
                mChecks.expect(item.nestingLevel() == step.value && item.isOutermost() == (step.value == 0),
                               what + ": level " + std::to_string(item.nestingLevel()) +
                                   (item.isOutermost() ? ", outermost" : ", not outermost"));
                return true;
            default: break;
        }
        return fail(what + ": unknown operation " + std::to_string(static_cast<int>(step.operation)));
    }

private:
    bool fail(const std::string& why) {
        mChecks.expect(false, why);
        return false;
    }
    bool handedOut(const std::string& what) {
        mChecks.expect(mCollection != nullptr, what + ": the read hands out a collection");
        return mCollection != nullptr;
    }

    Checks& mChecks;
    const ExtensionCalls mPe;
    OxDbDatabase mDb;
    OxDbObjectId mIds[3];
    OxDbObjectIdArray mSet;
    OxDbObject* mObject = nullptr;
    Collection mCollection = nullptr;
};

// Runs the slot script of testing/cases on a database of its own.
void checkHyperlinkEntries(Checks& checks, const ExtensionCalls& pe) {
    SlotScriptRun script(checks, pe);
    for (const cases::SlotStep& step : cases::kSlotScript)
        if (!script.run(step)) break;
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
