/* A host program of the C++ ABI of Microsoft's compiler, written in C so that every call into
 * the module is an explicit place in an operation table and an explicit thiscall. It loads the
 * module through the host, finds the extension by its class name, and calls every operation of
 * the extension, of the collections it hands out and of their hyperlinks by the places of
 * msvc_abi/include/msvc_abi/operation_slots.h; it never sees a C++ declaration of them. Not called: the
 * destructors of the extension object, which belongs to the module, and of a hyperlink, which
 * belongs to its collection. The calls are the steps of the slot script of
 * testing/cases/slot_script.h, which the client module of the other builds runs too.
 * Prints each failed check and exits with the number that failed. */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host_c/oxhost_c.h"
#include "msvc_abi/oxhost_msvc.h"
#include "msvc_abi/operation_slots.h"
#include "testing/cases/slot_script.h"

/* Puts the first argument in ecx, where a 32-bit member function of Microsoft's compiler looks for
   `this`. The callee pops the remaining arguments, so a function type below with a wrong parameter
   list would unbalance the stack. */
#define THISCALL __attribute__((thiscall))

/* An object set as the module reads it: laid out as OxArray<OxDbObjectId>. */
typedef struct IdArray {
    /* Borrowed storage: here it points at ScriptRun.members and is not freed through this struct. */
    uint32_t* data;
    int32_t physicalLength;
    int32_t logicalLength;
    int32_t growLength;
} IdArray;
/* Holds only with 32-bit pointers. With 64-bit ones the struct would grow to 24 bytes, and the
   build stops here instead of handing the module a wrong layout. */
_Static_assert(sizeof(IdArray) == 16, "an id array is a pointer and three 32-bit counts");

/* Three separate sets of values in one enum: kOk and kNotApplicable are statuses, kNotOrderable is
   a result of comparedTo, and the last two are modes for opening an object. */
enum { kOk = 0, kNotApplicable = 3, kNotOrderable = 2, kForRead = 0, kForWrite = 1 };

/* The entries, by their types. */
typedef void* (THISCALL* DeletingDestructor)(void* self, unsigned flags);
/* Used for both isA and clone, which take nothing but the object and return a pointer. */
typedef void* (THISCALL* ObjectGetter)(const void* self);
typedef int32_t (THISCALL* CopyFrom)(void* self, const void* other);
typedef bool (THISCALL* IsEqualTo)(const void* self, const void* other);
typedef int (THISCALL* ComparedTo)(const void* self, const void* other);
typedef int32_t (THISCALL* ReadObject)(void* self, void* object, void** collection, bool oneOnly, bool ignoreBlockDef);
/* The set goes in as the address of the caller's pointer, so the callee could change that pointer;
   the kSlotReadSet step checks that it did not. */
typedef int32_t (THISCALL* ReadSet)(void* self, IdArray** ids, void** collection, bool oneOnly, bool ignoreBlockDef);
typedef int32_t (THISCALL* Store)(void* self, void* object, void* collection);
typedef int32_t (THISCALL* CountObject)(void* self, void* object, int32_t* count, bool ignoreBlockDef);
typedef int32_t (THISCALL* CountSet)(void* self, IdArray** ids, int32_t* count, bool ignoreBlockDef);
typedef int32_t (THISCALL* HasObject)(void* self, void* object, bool* has, bool ignoreBlockDef);
typedef int32_t (THISCALL* HasSet)(void* self, IdArray** ids, bool* has, bool ignoreBlockDef);
typedef const char* (THISCALL* TextGetter)(const void* self);
typedef void (THISCALL* TextSetter)(void* self, const char* text);
typedef bool (THISCALL* BoolGetter)(const void* self);
typedef int32_t (THISCALL* IntGetter)(const void* self);
typedef void (THISCALL* Add)(void* self, const char* name, const char* description, const char* subLocation);
typedef void (THISCALL* AddAt)(void* self, int32_t index, const char* name, const char* description,
                               const char* subLocation);
typedef void (THISCALL* Remove)(void* self);
typedef void (THISCALL* RemoveAt)(void* self, int32_t index);
typedef void* (THISCALL* Item)(const void* self, int32_t index);

/* The entry at `slot` of the table of `object`, as type `type`. */
#define ENTRY(object, slot, type) ((type)((*(void* const* const*)(object))[slot]))

/* --- Checks ------------------------------------------------------------------------------ */

static int failures = 0;
static int checks = 0;

static void expect(bool condition, const char* what) {
    /* Counted before the test, so that `checks` covers passed and failed ones for the summary line
       at the end of main. */
    ++checks;
    if (condition) return;
    ++failures;
    printf("FAILED: %s\n", what);
}

static void expectText(const char* got, const char* due, const char* what) {
    ++checks;
    /* A null text fails the check and is printed as (null) instead of reaching strcmp. `due` must
       not be null. */
    if (got != NULL && strcmp(got, due) == 0) return;
    ++failures;
    printf("FAILED: %s: \"%s\", expected \"%s\"\n", what, got != NULL ? got : "(null)", due);
}

static void expectStatus(int32_t got, int32_t due, const char* what) {
    ++checks;
    if (got == due) return;
    ++failures;
    printf("FAILED: %s: %s, expected %s\n", what, oxcStatusName(got), oxcStatusName(due));
}

static void expectCount(int32_t got, int32_t due, const char* what) {
    ++checks;
    if (got == due) return;
    ++failures;
    printf("FAILED: %s: %d, expected %d\n", what, (int)got, (int)due);
}

/* --- The three tables, by place --------------------------------------------------------------- */

static void destroy(void* object) { ENTRY(object, kCollectionDeletingDestructor, DeletingDestructor)(object, ORMA_DELETE_OBJECT); }
static int32_t count(const void* collection) { return ENTRY(collection, kCollectionCount, IntGetter)(collection); }
static void* item(const void* collection, int32_t index) {
    return ENTRY(collection, kCollectionItem, Item)(collection, index);
}
/* One function serves the four text getters. The cast is unchecked, so `slot` must be the place of
   an entry that takes no argument and returns text. */
static const char* text(const void* hyperlink, int slot) { return ENTRY(hyperlink, slot, TextGetter)(hyperlink); }
static void setText(void* hyperlink, int slot, const char* value) { ENTRY(hyperlink, slot, TextSetter)(hyperlink, value); }
static int32_t level(const void* hyperlink) {
    return ENTRY(hyperlink, kHyperlinkNestingLevel, IntGetter)(hyperlink);
}
static bool isOutermost(const void* hyperlink) {
    return ENTRY(hyperlink, kHyperlinkIsOutermost, BoolGetter)(hyperlink);
}

/* "name@level,name@level" of a collection's hyperlinks, in `out`. */
static const char* namesOf(const void* collection, char* out, size_t size) {
    /* `used` is the length written so far and the place where the next name begins. For "a" at
       level 0 and "b" at level 1 it goes from 0 to 3 to 7, giving "a@0,b@1". */
    size_t used = 0;
    out[0] = '\0';
    for (int32_t i = 0; i < count(collection); ++i) {
        const void* h = item(collection, i);
        const int written = snprintf(out + used, size - used, "%s%s@%d", i > 0 ? "," : "", text(h, kHyperlinkName),
                                     (int)level(h));
        /* snprintf returns the length it needed, not what it wrote, so a result as large as the
           room left means the text was cut. Stopping here keeps `used` inside the buffer; the text
           is still terminated. */
        if (written < 0 || (size_t)written >= size - used) break;
        used += (size_t)written;
    }
    return out;
}

/* --- The host --------------------------------------------------------------------------------- */

typedef struct Opened {
    /* Two pointers to one object: this one is for the host's C calls, such as closing it, and the
       view is for the module's entries. They are not interchangeable. */
    OxcObject* host;
    void* view; /* what the module is given */
} Opened;

static Opened openObject(OxcObjectId id, int mode) {
    Opened opened = {NULL, NULL};
    /* A failure is only counted here; the caller has to look at `host` to learn whether there is
       an object to use. */
    expectStatus(oxcOpenObject(&opened.host, id, mode, false), kOk, "open");
    opened.view = oxmsViewOf(opened.host);
    return opened;
}

static OxcObjectId addObject(OxcDatabase* db, OxcObject* object) {
    OxcObjectId id = 0;
    expectStatus(oxcDatabaseAddObject(db, object, &id, 0), kOk, "add an object");
    return id;
}

static OxcObject* newObject(const char* className) { return oxcClassCreate(oxcHostClassDesc(className)); }

/* --- The checks ------------------------------------------------------------------------------- */

static void checkRuntimeEntries(void* pe, void* cls, void* unrelated) {
    expect(ENTRY(pe, kExtensionIsA, ObjectGetter)(pe) == cls, "isA is the class found by name");
    /* No copy is due, so there is nothing to release afterwards. */
    expect(ENTRY(pe, kExtensionClone, ObjectGetter)(pe) == NULL, "clone gives no copy");
    expectStatus(ENTRY(pe, kExtensionCopyFrom, CopyFrom)(pe, unrelated), kNotApplicable, "copyFrom");
    expect(ENTRY(pe, kExtensionIsEqualTo, IsEqualTo)(pe, pe), "isEqualTo itself");
    expect(!ENTRY(pe, kExtensionIsEqualTo, IsEqualTo)(pe, unrelated), "isEqualTo another object");
    /* Checked with expect and not expectStatus, because the result is an ordering and its number
       would be printed under the name of an unrelated status. */
    expect(ENTRY(pe, kExtensionComparedTo, ComparedTo)(pe, unrelated) == kNotOrderable, "comparedTo");
}

/* --- The slot script of testing/cases ------------------------------------------------------ */

/* The script's state: its objects, the one it holds open and the collection it holds. */
typedef struct ScriptRun {
    /* The extension's view; it belongs to the module and is not destroyed here. */
    void* pe;
    OxcDatabase* db;
    /* Indexed by kSlotEntity, kSlotDefinition and kSlotReference. */
    OxcObjectId ids[3];
    /* Storage behind set.data, sized by the script's own set. Because `set` points into this
       struct, a copy of a ScriptRun would still refer to the members of the first one. */
    uint32_t members[sizeof kSlotSet / sizeof kSlotSet[0]];
    IdArray set;
    /* A null host means that no object is open; the steps test this before they open, close or use
       one. */
    Opened open;
    /* Owned by the run from the read that hands it out until it is destroyed; null means that none
       is held. */
    void* collection;
} ScriptRun;

/* Counts one failed check and returns false, so a step can end the script with `return stop(...)`
   or with `condition || stop(...)`. */
static bool stop(const SlotStep* step, const char* why) {
    ++checks;
    ++failures;
    printf("FAILED: %s: %s\n", step->what, why);
    return false;
}

/* The collection a read handed out, or a failure. */
static bool handedOut(ScriptRun* run, const SlotStep* step) {
    /* A null collection counts as two failures, one here and one in stop, which also ends the
       script. */
    expect(run->collection != NULL, "a read hands out a collection");
    return run->collection != NULL || stop(step, "no collection");
}

/* Runs one step; false when the script cannot go on. */
static bool runStep(ScriptRun* run, const SlotStep* step) {
    void* pe = run->pe;
    const bool oneOnly = (step->flags & kSlotOneOnly) != 0;
    const bool ignoreBlockDef = (step->flags & kSlotIgnoreBlockDef) != 0;
    /* Starts at a count no collection can have, so an entry that reports success without writing
       its result is noticed. */
    int32_t n = -1;
    /* Starts as the opposite of what the step expects, for the same reason: with value 1 it begins
       false, with value 0 it begins true, and the check passes only if the entry writes the
       answer. */
    bool has = step->value == 0;
    /* A local copy of the pointer, so that the entries taking a set can be given its address. */
    IdArray* ids = &run->set;
    switch (step->operation) {
    case kSlotOpenForRead:
    case kSlotOpenForWrite:
        /* A run holds one object at a time; opening another would lose the pointer needed to close
           the first. */
        if (run->open.host != NULL) return stop(step, "an object is open already");
        /* kSlotReference is the last index of `ids`, so this keeps the lookup below inside the
           array. */
        if (step->at < 0 || step->at > kSlotReference) return stop(step, "no such object");
        run->open = openObject(run->ids[step->at], step->operation == kSlotOpenForRead ? kForRead : kForWrite);
        return run->open.host != NULL || stop(step, "not opened");
    case kSlotClose:
        if (run->open.host == NULL) return stop(step, "no object is open");
        /* A failed close is counted but does not end the script. Both pointers are cleared either
           way, so no later step uses the object. */
        expectStatus(oxcObjectClose(run->open.host), kOk, step->what);
        run->open.host = NULL;
        run->open.view = NULL;
        return true;
    case kSlotRead:
        if (run->open.host == NULL) return stop(step, "no object is open");
        /* The read writes into run->collection, and a collection still held there would be lost
           without being destroyed. */
        if (run->collection != NULL) return stop(step, "a collection is held already");
        expectStatus(ENTRY(pe, kExtensionReadObject, ReadObject)(pe, run->open.view, &run->collection, oneOnly,
                                                                 ignoreBlockDef),
                     kOk, step->what);
        return handedOut(run, step);
    case kSlotReadSet:
        if (run->collection != NULL) return stop(step, "a collection is held already");
        expectStatus(ENTRY(pe, kExtensionReadSet, ReadSet)(pe, &ids, &run->collection, oneOnly, ignoreBlockDef), kOk,
                     step->what);
        /* The entry received the address of `ids` and could have redirected it; the caller's
           pointer must come back unchanged. */
        expect(ids == &run->set, "the set read leaves the caller's pointer");
        return handedOut(run, step);
    case kSlotCount:
        if (run->open.host == NULL) return stop(step, "no object is open");
        expectStatus(ENTRY(pe, kExtensionCountObject, CountObject)(pe, run->open.view, &n, ignoreBlockDef), kOk,
                     step->what);
        expectCount(n, step->value, step->what);
        return true;
    case kSlotCountSet:
        expectStatus(ENTRY(pe, kExtensionCountSet, CountSet)(pe, &ids, &n, ignoreBlockDef), kOk, step->what);
        expectCount(n, step->value, step->what);
        return true;
    case kSlotHas:
        if (run->open.host == NULL) return stop(step, "no object is open");
        expectStatus(ENTRY(pe, kExtensionHasObject, HasObject)(pe, run->open.view, &has, ignoreBlockDef), kOk,
                     step->what);
        /* Both sides are brought to 0 or 1 first, so any nonzero value in the script means true. */
        expectCount(has ? 1 : 0, step->value != 0 ? 1 : 0, step->what);
        return true;
    case kSlotHasSet:
        expectStatus(ENTRY(pe, kExtensionHasSet, HasSet)(pe, &ids, &has, ignoreBlockDef), kOk, step->what);
        expectCount(has ? 1 : 0, step->value != 0 ? 1 : 0, step->what);
        return true;
    /* Whatever is not handled above goes on to the steps that need a held collection. */
    default: break;
    }

    /* The steps on the held collection. */
    void* held = run->collection;
    /* Guards everything below. An unknown operation also ends here when no collection is held, and
       is then reported with this reason. */
    if (held == NULL) return stop(step, "no collection is held");
    char names[256];
    switch (step->operation) {
    case kSlotStore:
        if (run->open.host == NULL) return stop(step, "no object is open");
        /* Storing does not give up the collection: the run still holds it, and the script can go
           on changing it until a kSlotDestroy step. */
        expectStatus(ENTRY(pe, kExtensionStore, Store)(pe, run->open.view, held), kOk, step->what);
        return true;
    case kSlotDestroy:
        /* The collection goes away through its own table, so the module that made it also frees
           it. Clearing the pointer lets a later read hand out a new one and keeps the cleanup at
           the end from destroying this one twice. */
        destroy(held);
        run->collection = NULL;
        return true;
    case kSlotAddHead:
        /* The add and remove entries return nothing; what they did shows in later steps that check
           the count or the names. */
        ENTRY(held, kCollectionAddHead, Add)(held, step->text, step->description, step->subLocation);
        return true;
    case kSlotAddTail:
        ENTRY(held, kCollectionAddTail, Add)(held, step->text, step->description, step->subLocation);
        return true;
    case kSlotAddAt:
        ENTRY(held, kCollectionAddAt, AddAt)(held, step->at, step->text, step->description, step->subLocation);
        return true;
    case kSlotRemoveHead: ENTRY(held, kCollectionRemoveHead, Remove)(held); return true;
    case kSlotRemoveTail: ENTRY(held, kCollectionRemoveTail, Remove)(held); return true;
    case kSlotRemoveAt: ENTRY(held, kCollectionRemoveAt, RemoveAt)(held, step->at); return true;
    case kSlotExpectCount: expectCount(count(held), step->value, step->what); return true;
    /* namesOf cuts what does not fit in `names`, so a script whose names need more than 255
       characters would fail this comparison. */
    case kSlotExpectNames: expectText(namesOf(held, names, sizeof names), step->text, step->what); return true;
    default: break;
    }

    /* The steps on item(at). */
    if (step->at < 0 || step->at >= count(held)) return stop(step, "no such item");
    /* The hyperlink belongs to the collection and is looked up again for each step, so no pointer
       to it is kept across a step that removes items. */
    void* h = item(held, step->at);
    switch (step->operation) {
    case kSlotSetName: setText(h, kHyperlinkSetName, step->text); return true;
    case kSlotSetDescription: setText(h, kHyperlinkSetDescription, step->text); return true;
    case kSlotSetSubLocation: setText(h, kHyperlinkSetSubLocation, step->text); return true;
    case kSlotExpectName: expectText(text(h, kHyperlinkName), step->text, step->what); return true;
    case kSlotExpectDescription: expectText(text(h, kHyperlinkDescription), step->text, step->what); return true;
    case kSlotExpectSubLocation: expectText(text(h, kHyperlinkSubLocation), step->text, step->what); return true;
    case kSlotExpectDisplayString: expectText(text(h, kHyperlinkDisplayString), step->text, step->what); return true;
    case kSlotExpectLevel:
        /* Two checks from one value: the level itself, and that exactly level 0 counts as
           outermost. A step with value 2 wants level 2 and isOutermost false. */
        expectCount(level(h), step->value, step->what);
        expect(isOutermost(h) == (step->value == 0), step->what);
        return true;
    default: break;
    }
    /* Reached when no switch knew the operation, although a collection is held and `at` names one
       of its items. */
    return stop(step, "unknown operation");
}

/* Runs the slot script on a database of its own: every operation of the collection's and the
 * hyperlink's tables, and the hyperlink operations of the extension. */
static void checkHyperlinkEntries(void* pe) {
    ScriptRun run;
    /* Zero is the starting state the steps rely on: no object open and no collection held. */
    memset(&run, 0, sizeof run);
    run.pe = pe;
    run.db = oxcNewDatabase();
    run.ids[kSlotEntity] = addObject(run.db, newObject("OxDbLine"));
    run.ids[kSlotDefinition] = addObject(run.db, newObject("OxDbBlockTableRecord"));
    OxcObject* blockReference = newObject("OxDbBlockReference");
    /* The definition must already be in the database, since the reference is tied to it by the id
       it received there. */
    expectStatus(oxcBlockReferenceSetBlockTableRecord(blockReference, run.ids[kSlotDefinition]), kOk,
                 "show the definition");
    run.ids[kSlotReference] = addObject(run.db, blockReference);
    const size_t members = sizeof kSlotSet / sizeof kSlotSet[0];
    /* kSlotSet holds indices into `ids`, not ids, so the translation has to wait until all three
       objects have been added. An entry of kSlotReference, for example, becomes the block
       reference's id. */
    for (size_t i = 0; i < members; ++i) run.members[i] = run.ids[kSlotSet[i]];
    run.set.data = run.members;
    /* Both lengths are the full size: the array has no spare room and every member is in use. */
    run.set.physicalLength = (int32_t)members;
    run.set.logicalLength = (int32_t)members;
    run.set.growLength = 8;

    /* The first step that cannot go on ends the script, since later steps build on what it should
       have opened or read. The cleanup below runs in either case. */
    for (size_t i = 0; i < sizeof kSlotScript / sizeof kSlotScript[0]; ++i)
        if (!runStep(&run, &kSlotScript[i])) break;

    /* What the script left behind is let go, and counts as a failure. */
    expect(run.collection == NULL, "the script left a collection");
    /* Has to happen while the module is still loaded, because the destructor's code lies in it;
       main unloads only after this function returns. */
    if (run.collection != NULL) destroy(run.collection);
    expect(run.open.host == NULL, "the script left an object open");
    if (run.open.host != NULL) oxcObjectClose(run.open.host);
    /* Asked after the script's own object was closed, so anything still counted was left open by
       someone else, and before the database is deleted, which ends the chance to ask. */
    expectCount(oxcDatabaseNumOpenObjects(run.db), 0, "objects left open");
    oxcDeleteDatabase(run.db);
}

/* The module beside this program. */
static void modulePath(char* path, size_t size) {
    /* Returns 0 on failure and the full size when the path was cut, so a length strictly between
       the two means a complete path. */
    const DWORD length = GetModuleFileNameA(NULL, path, (DWORD)size);
    char* end = length > 0 && length < size ? strrchr(path, '\\') : NULL;
    if (end == NULL) {
        /* Without a usable path of its own the program falls back to the bare file name, with no
           directory. */
        snprintf(path, size, "oxhyperlinks.dll");
        return;
    }
    /* Writes over the program's file name and keeps the backslash: C:\t\client.exe becomes
       C:\t\oxhyperlinks.dll. The room is what remains after the directory, here 260 - 5 = 255
       bytes. */
    snprintf(end + 1, size - (size_t)(end + 1 - path), "oxhyperlinks.dll");
}

int main(void) {
    char path[MAX_PATH];
    modulePath(path, sizeof path);
    OxcObject* registry = oxcSysRegistry();
    OxcObject* linker = oxcDictionaryLookup(registry, "DynamicLinker");
    const int32_t loaded = oxcLinkerLoadModule(linker, path);
    expectStatus(loaded, kOk, "load the module");
    /* Nothing below works without the module. The failed check above has already been counted, so
       the exit code is not zero. */
    if (loaded != kOk) {
        printf("  %s\n", oxcLinkerLastError(linker));
        return failures;
    }

    OxcObject* classes = oxcDictionaryLookup(registry, "ClassDictionary");
    OxcObject* cls = oxcDictionaryLookup(classes, "OxDbEntityHyperlinkPE");
    expect(cls != NULL, "the class OxDbEntityHyperlinkPE is in the class dictionary");
    /* The extension is asked for through the base class of database objects and turned into a
       view, since its entries are called directly. Without the class there is nothing to ask for,
       and the next check fails. */
    void* pe = cls != NULL ? oxmsViewOf(oxcClassQueryX(oxcHostClassDesc("OxDbObject"), cls)) : NULL;
    expect(pe != NULL, "database objects carry the extension");
    if (pe != NULL) {
        checkRuntimeEntries(pe, oxmsViewOf(cls), oxmsViewOf(classes));
        checkHyperlinkEntries(pe);
    }
    /* Reached even when the extension was not found, so a loaded module is unloaded in every case.
       It must stay behind the checks, which call into the module's code. */
    expectStatus(oxcLinkerUnloadModule(linker, path), kOk, "unload the module");
    printf("%d of %d checks failed\n", failures, checks);
    return failures;
}
