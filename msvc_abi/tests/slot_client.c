/* A host program of the C++ ABI of Microsoft's compiler, written in C so that every call into
 * the module is an explicit place in an operation table and an explicit thiscall. It loads the
 * module through the host, finds the extension by its class name, and calls every operation of
 * the extension, of the collections it hands out and of their hyperlinks by the places of
 * msvc_abi/include/msvc_abi/operation_slots.h; it never sees a C++ declaration of them. Not called: the
 * destructors of the extension object, which belongs to the module, and of a hyperlink, which
 * belongs to its collection.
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

#define THISCALL __attribute__((thiscall))

/* An object set as the module reads it: laid out as OxArray<OxDbObjectId>. */
typedef struct IdArray {
    uint32_t* data;
    int32_t physicalLength;
    int32_t logicalLength;
    int32_t growLength;
} IdArray;
_Static_assert(sizeof(IdArray) == 16, "an id array is a pointer and three 32-bit counts");

enum { kOk = 0, kNotApplicable = 3, kNotOrderable = 2, kForRead = 0, kForWrite = 1 };

/* The entries, by their types. */
typedef void* (THISCALL* DeletingDestructor)(void* self, unsigned flags);
typedef void* (THISCALL* ObjectGetter)(const void* self);
typedef int32_t (THISCALL* CopyFrom)(void* self, const void* other);
typedef bool (THISCALL* IsEqualTo)(const void* self, const void* other);
typedef int (THISCALL* ComparedTo)(const void* self, const void* other);
typedef int32_t (THISCALL* ReadObject)(void* self, void* object, void** collection, bool oneOnly, bool ignoreBlockDef);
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
    ++checks;
    if (condition) return;
    ++failures;
    printf("FAILED: %s\n", what);
}

static void expectText(const char* got, const char* due, const char* what) {
    ++checks;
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
    size_t used = 0;
    out[0] = '\0';
    for (int32_t i = 0; i < count(collection); ++i) {
        const void* h = item(collection, i);
        const int written = snprintf(out + used, size - used, "%s%s@%d", i > 0 ? "," : "", text(h, kHyperlinkName),
                                     (int)level(h));
        if (written < 0 || (size_t)written >= size - used) break;
        used += (size_t)written;
    }
    return out;
}

/* --- The host --------------------------------------------------------------------------------- */

typedef struct Opened {
    OxcObject* host;
    void* view; /* what the module is given */
} Opened;

static Opened openObject(OxcObjectId id, int mode) {
    Opened opened = {NULL, NULL};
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

/* The collection a single-object read of `object` hands out, the read expected to succeed. */
static void* readObject(void* pe, void* object, bool oneOnly, const char* what) {
    void* read = NULL;
    expectStatus(ENTRY(pe, kExtensionReadObject, ReadObject)(pe, object, &read, oneOnly, false), kOk, what);
    expect(read != NULL, "a read hands out a collection");
    return read;
}

static void checkRuntimeEntries(void* pe, void* cls, void* unrelated) {
    expect(ENTRY(pe, kExtensionIsA, ObjectGetter)(pe) == cls, "isA is the class found by name");
    expect(ENTRY(pe, kExtensionClone, ObjectGetter)(pe) == NULL, "clone gives no copy");
    expectStatus(ENTRY(pe, kExtensionCopyFrom, CopyFrom)(pe, unrelated), kNotApplicable, "copyFrom");
    expect(ENTRY(pe, kExtensionIsEqualTo, IsEqualTo)(pe, pe), "isEqualTo itself");
    expect(!ENTRY(pe, kExtensionIsEqualTo, IsEqualTo)(pe, unrelated), "isEqualTo another object");
    expect(ENTRY(pe, kExtensionComparedTo, ComparedTo)(pe, unrelated) == kNotOrderable, "comparedTo");
}

/* Builds hyperlinks through the collection's and the hyperlink's tables, stores them on an
 * entity and on a block definition, and reads, counts and tests them back every way. */
static void checkHyperlinkEntries(void* pe) {
    char names[256];
    OxcDatabase* db = oxcNewDatabase();
    const OxcObjectId entity = addObject(db, newObject("OxDbLine"));
    const OxcObjectId definition = addObject(db, newObject("OxDbBlockTableRecord"));
    OxcObject* blockReference = newObject("OxDbBlockReference");
    expectStatus(oxcBlockReferenceSetBlockTableRecord(blockReference, definition), kOk, "show the definition");
    const OxcObjectId reference = addObject(db, blockReference);

    /* The entity: an empty read, filled through the collection's table, stored. */
    Opened object = openObject(entity, kForWrite);
    void* read = readObject(pe, object.view, false, "read an object without hyperlinks");
    if (read == NULL) return;
    expectCount(count(read), 0, "a new read of nothing is empty");
    ENTRY(read, kCollectionAddTail, Add)(read, "b", "B", "");
    ENTRY(read, kCollectionAddHead, Add)(read, "a", "", "");
    ENTRY(read, kCollectionAddAt, AddAt)(read, 2, "c", "", "p3");
    ENTRY(read, kCollectionAddAt, AddAt)(read, 1, "x", "", "");
    expectText(namesOf(read, names, sizeof names), "a@0,x@0,b@0,c@0", "after addTail, addHead and addAt");
    ENTRY(read, kCollectionRemoveAt, RemoveAt)(read, 1);
    expectText(namesOf(read, names, sizeof names), "a@0,b@0,c@0", "after removeAt");

    void* first = item(read, 0);
    setText(first, kHyperlinkSetName, "renamed");
    setText(first, kHyperlinkSetDescription, "described");
    setText(first, kHyperlinkSetSubLocation, "located");
    expectText(text(first, kHyperlinkName), "renamed", "setName then name");
    expectText(text(first, kHyperlinkDescription), "described", "setDescription then description");
    expectText(text(first, kHyperlinkSubLocation), "located", "setSubLocation then subLocation");
    expectText(text(first, kHyperlinkDisplayString), "described", "displayString with a description");
    setText(first, kHyperlinkSetName, "a");
    setText(first, kHyperlinkSetDescription, "");
    setText(first, kHyperlinkSetSubLocation, "");
    expectText(text(first, kHyperlinkDisplayString), "a", "displayString of a name alone");
    expectText(text(item(read, 2), kHyperlinkDisplayString), "c - p3", "displayString of a name and a sub-location");
    expect(isOutermost(first) && level(first) == 0, "a new hyperlink is outermost, level 0");

    expectStatus(ENTRY(pe, kExtensionStore, Store)(pe, object.view, read), kOk, "store on the entity");
    destroy(read);
    oxcObjectClose(object.host);

    /* The definition, through a block reference. */
    object = openObject(definition, kForWrite);
    read = readObject(pe, object.view, false, "read the definition");
    if (read != NULL) {
        ENTRY(read, kCollectionAddTail, Add)(read, "d", "", "");
        expectStatus(ENTRY(pe, kExtensionStore, Store)(pe, object.view, read), kOk, "store on the definition");
        destroy(read);
    }
    oxcObjectClose(object.host);

    object = openObject(entity, kForRead);
    int32_t n = -1;
    bool has = false;
    expectStatus(ENTRY(pe, kExtensionCountObject, CountObject)(pe, object.view, &n, false), kOk, "count of the entity");
    expectCount(n, 3, "count of the entity");
    expectStatus(ENTRY(pe, kExtensionHasObject, HasObject)(pe, object.view, &has, false), kOk, "test of the entity");
    expect(has, "the entity has hyperlinks");
    read = readObject(pe, object.view, true, "read the entity, oneOnly");
    if (read != NULL) {
        expectText(namesOf(read, names, sizeof names), "a@0", "the entity, oneOnly");
        destroy(read);
    }
    oxcObjectClose(object.host);

    object = openObject(reference, kForRead);
    read = readObject(pe, object.view, false, "read the reference");
    if (read != NULL) {
        expectText(namesOf(read, names, sizeof names), "d@1", "the reference gives its definition's");
        if (count(read) == 1) expect(!isOutermost(item(read, 0)), "level 1 is not outermost");
        destroy(read);
    }
    expectStatus(ENTRY(pe, kExtensionCountObject, CountObject)(pe, object.view, &n, true), kOk,
                 "count of the reference alone");
    expectCount(n, 0, "the reference alone holds none");
    oxcObjectClose(object.host);

    uint32_t members[2] = {entity, reference};
    IdArray array = {members, 2, 2, 8};
    IdArray* ids = &array;
    read = NULL;
    expectStatus(ENTRY(pe, kExtensionReadSet, ReadSet)(pe, &ids, &read, false, false), kOk, "read the set");
    expect(ids == &array, "the set read leaves the caller's pointer");
    if (read != NULL) {
        expectText(namesOf(read, names, sizeof names), "a@0,b@0,c@0,d@2", "the set");
        ENTRY(read, kCollectionRemoveHead, Remove)(read);
        ENTRY(read, kCollectionRemoveTail, Remove)(read);
        ENTRY(read, kCollectionRemoveAt, RemoveAt)(read, 0);
        expectText(namesOf(read, names, sizeof names), "c@0", "after removeHead, removeTail and removeAt");
        destroy(read);
    }
    expectStatus(ENTRY(pe, kExtensionCountSet, CountSet)(pe, &ids, &n, false), kOk, "count of the set");
    expectCount(n, 4, "count of the set");
    has = false;
    expectStatus(ENTRY(pe, kExtensionHasSet, HasSet)(pe, &ids, &has, true), kOk, "test of the set");
    expect(has, "the set has hyperlinks");
    expectCount(oxcDatabaseNumOpenObjects(db), 0, "objects left open");
    oxcDeleteDatabase(db);
}

/* The module beside this program. */
static void modulePath(char* path, size_t size) {
    const DWORD length = GetModuleFileNameA(NULL, path, (DWORD)size);
    char* end = length > 0 && length < size ? strrchr(path, '\\') : NULL;
    if (end == NULL) {
        snprintf(path, size, "oxhyperlinks.dll");
        return;
    }
    snprintf(end + 1, size - (size_t)(end + 1 - path), "oxhyperlinks.dll");
}

int main(void) {
    char path[MAX_PATH];
    modulePath(path, sizeof path);
    OxcObject* registry = oxcSysRegistry();
    OxcObject* linker = oxcDictionaryLookup(registry, "DynamicLinker");
    const int32_t loaded = oxcLinkerLoadModule(linker, path);
    expectStatus(loaded, kOk, "load the module");
    if (loaded != kOk) {
        printf("  %s\n", oxcLinkerLastError(linker));
        return failures;
    }

    OxcObject* classes = oxcDictionaryLookup(registry, "ClassDictionary");
    OxcObject* cls = oxcDictionaryLookup(classes, "OxDbEntityHyperlinkPE");
    expect(cls != NULL, "the class OxDbEntityHyperlinkPE is in the class dictionary");
    void* pe = cls != NULL ? oxmsViewOf(oxcClassQueryX(oxcHostClassDesc("OxDbObject"), cls)) : NULL;
    expect(pe != NULL, "database objects carry the extension");
    if (pe != NULL) {
        checkRuntimeEntries(pe, oxmsViewOf(cls), oxmsViewOf(classes));
        checkHyperlinkEntries(pe);
    }
    expectStatus(oxcLinkerUnloadModule(linker, path), kOk, "unload the module");
    printf("%d of %d checks failed\n", failures, checks);
    return failures;
}
