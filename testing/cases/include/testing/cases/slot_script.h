/* The script of a client that calls the extension, the collections it hands out and their
 * hyperlinks only by the places of their operations: it builds hyperlinks through the
 * collection's and the hyperlink's tables, stores them on an entity and on a block definition,
 * and reads, counts and tests them back every way, so that every operation of the three tables
 * but the destructors of the extension object (the module's) and of a hyperlink (its
 * collection's) is called. Two clients run these rows: the client module of the GoogleTest
 * builds (C++, the Itanium ABI's places) and the host program of the build in Microsoft's C++
 * ABI, written in C (that ABI's places); so this header is plain C.
 *
 * A client makes the three objects of SlotObject in a new database, then runs the steps in
 * order. It holds at most one open object and one collection at a time. Every call that
 * returns a status must return 0 (eOk); every read must hand out a collection, and a client
 * stops the script at a step that needs a collection when it holds none. A step on item(at)
 * whose index is not below count() fails without calling item(). A set read must leave the
 * caller's array pointer as it was. Afterwards no object may be left open. */
#ifndef ORMA_TESTING_CASES_SLOT_SCRIPT_H
#define ORMA_TESTING_CASES_SLOT_SCRIPT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace cases {
#endif

/* The objects of the script's database: a line, a block definition, and a block reference
 * that shows that definition. */
enum SlotObject { kSlotEntity, kSlotDefinition, kSlotReference };

/* The object set of the set operations, in this order. */
static const enum SlotObject kSlotSet[] = {kSlotEntity, kSlotReference};

enum SlotOperation {
    kSlotOpenForRead,         /* opens the object `at` */
    kSlotOpenForWrite,        /* opens the object `at` */
    kSlotClose,               /* closes the open object */
    kSlotRead,                /* the open object's hyperlinks, with `flags`, as the held collection */
    kSlotReadSet,             /* kSlotSet's hyperlinks, with `flags`, as the held collection */
    kSlotStore,               /* stores the held collection on the open object */
    kSlotDestroy,             /* deletes the held collection */
    kSlotAddHead,             /* text, description, subLocation */
    kSlotAddTail,             /* text, description, subLocation */
    kSlotAddAt,               /* at `at`: text, description, subLocation */
    kSlotRemoveHead,
    kSlotRemoveTail,
    kSlotRemoveAt,            /* at `at` */
    kSlotExpectCount,         /* count() is `value` */
    kSlotExpectNames,         /* "name@level,..." of every hyperlink held, in order, is `text` */
    kSlotSetName,             /* of item(at), to `text` */
    kSlotSetDescription,      /* of item(at), to `text` */
    kSlotSetSubLocation,      /* of item(at), to `text` */
    kSlotExpectName,          /* of item(at) is `text` */
    kSlotExpectDescription,   /* of item(at) is `text` */
    kSlotExpectSubLocation,   /* of item(at) is `text` */
    kSlotExpectDisplayString, /* of item(at) is `text` */
    kSlotExpectLevel,         /* nestingLevel() of item(at) is `value`, and isOutermost() says whether it is 0 */
    kSlotCount,               /* the open object's count, with `flags`, is `value` */
    kSlotCountSet,            /* kSlotSet's count, with `flags`, is `value` */
    kSlotHas,                 /* the open object's test, with `flags`, is `value` (1 or 0) */
    kSlotHasSet               /* kSlotSet's test, with `flags`, is `value` (1 or 0) */
};

/* The flags of reads, counts and tests. */
enum { kSlotOneOnly = 1, kSlotIgnoreBlockDef = 2 };

typedef struct SlotStep {
    const char* what; /* names the step in a failure */
    enum SlotOperation operation;
    int32_t at;       /* the object of an open; the index of addAt, removeAt and the item steps */
    unsigned flags;   /* of reads, counts and tests */
    int32_t value;    /* the count, level or answer expected */
    const char* text; /* the name added, the text set, the text or names expected */
    const char* description; /* of an add */
    const char* subLocation; /* of an add */
} SlotStep;

static const SlotStep kSlotScript[] = {
    /* {what, operation, at, flags, value, text, description, subLocation} */
    /* The entity: an empty read, filled through the collection's table, stored. */
    {"open the entity for write", kSlotOpenForWrite, kSlotEntity, 0, 0, NULL, NULL, NULL},
    {"read an object without hyperlinks", kSlotRead, 0, 0, 0, NULL, NULL, NULL},
    {"a new read of nothing is empty", kSlotExpectCount, 0, 0, 0, NULL, NULL, NULL},
    {"addTail", kSlotAddTail, 0, 0, 0, "b", "B", ""},
    {"addHead", kSlotAddHead, 0, 0, 0, "a", "", ""},
    {"addAt the end", kSlotAddAt, 2, 0, 0, "c", "", "p3"},
    {"addAt the middle", kSlotAddAt, 1, 0, 0, "x", "", ""},
    {"after addTail, addHead and addAt", kSlotExpectNames, 0, 0, 0, "a@0,x@0,b@0,c@0", NULL, NULL},
    {"removeAt", kSlotRemoveAt, 1, 0, 0, NULL, NULL, NULL},
    {"after removeAt", kSlotExpectNames, 0, 0, 0, "a@0,b@0,c@0", NULL, NULL},
    {"setName", kSlotSetName, 0, 0, 0, "renamed", NULL, NULL},
    {"setDescription", kSlotSetDescription, 0, 0, 0, "described", NULL, NULL},
    {"setSubLocation", kSlotSetSubLocation, 0, 0, 0, "located", NULL, NULL},
    {"setName then name", kSlotExpectName, 0, 0, 0, "renamed", NULL, NULL},
    {"setDescription then description", kSlotExpectDescription, 0, 0, 0, "described", NULL, NULL},
    {"setSubLocation then subLocation", kSlotExpectSubLocation, 0, 0, 0, "located", NULL, NULL},
    {"displayString with a description", kSlotExpectDisplayString, 0, 0, 0, "described", NULL, NULL},
    {"setName back", kSlotSetName, 0, 0, 0, "a", NULL, NULL},
    {"setDescription to nothing", kSlotSetDescription, 0, 0, 0, "", NULL, NULL},
    {"setSubLocation to nothing", kSlotSetSubLocation, 0, 0, 0, "", NULL, NULL},
    {"displayString of a name alone", kSlotExpectDisplayString, 0, 0, 0, "a", NULL, NULL},
    {"displayString of a name and a sub-location", kSlotExpectDisplayString, 2, 0, 0, "c - p3", NULL, NULL},
    {"a new hyperlink is outermost, level 0", kSlotExpectLevel, 0, 0, 0, NULL, NULL, NULL},
    {"store on the entity", kSlotStore, 0, 0, 0, NULL, NULL, NULL},
    {"delete the entity's collection", kSlotDestroy, 0, 0, 0, NULL, NULL, NULL},
    {"close the entity", kSlotClose, 0, 0, 0, NULL, NULL, NULL},

    /* The definition, shown through the reference. */
    {"open the definition for write", kSlotOpenForWrite, kSlotDefinition, 0, 0, NULL, NULL, NULL},
    {"read the definition", kSlotRead, 0, 0, 0, NULL, NULL, NULL},
    {"addTail to the definition's", kSlotAddTail, 0, 0, 0, "d", "", ""},
    {"store on the definition", kSlotStore, 0, 0, 0, NULL, NULL, NULL},
    {"delete the definition's collection", kSlotDestroy, 0, 0, 0, NULL, NULL, NULL},
    {"close the definition", kSlotClose, 0, 0, 0, NULL, NULL, NULL},

    /* What was stored, read back one object at a time. */
    {"open the entity for read", kSlotOpenForRead, kSlotEntity, 0, 0, NULL, NULL, NULL},
    {"count of the entity", kSlotCount, 0, 0, 3, NULL, NULL, NULL},
    {"test of the entity", kSlotHas, 0, 0, 1, NULL, NULL, NULL},
    {"read the entity, oneOnly", kSlotRead, 0, kSlotOneOnly, 0, NULL, NULL, NULL},
    {"the entity, oneOnly", kSlotExpectNames, 0, 0, 0, "a@0", NULL, NULL},
    {"delete the entity's first", kSlotDestroy, 0, 0, 0, NULL, NULL, NULL},
    {"close the entity again", kSlotClose, 0, 0, 0, NULL, NULL, NULL},
    {"open the reference for read", kSlotOpenForRead, kSlotReference, 0, 0, NULL, NULL, NULL},
    {"read the reference", kSlotRead, 0, 0, 0, NULL, NULL, NULL},
    {"the reference gives its definition's", kSlotExpectNames, 0, 0, 0, "d@1", NULL, NULL},
    {"level 1 is not outermost", kSlotExpectLevel, 0, 0, 1, NULL, NULL, NULL},
    {"delete the reference's collection", kSlotDestroy, 0, 0, 0, NULL, NULL, NULL},
    {"count of the reference alone", kSlotCount, 0, kSlotIgnoreBlockDef, 0, NULL, NULL, NULL},
    {"close the reference", kSlotClose, 0, 0, 0, NULL, NULL, NULL},

    /* The set: the entity, then the reference one level deeper and its definition deeper still. */
    {"read the set", kSlotReadSet, 0, 0, 0, NULL, NULL, NULL},
    {"the set", kSlotExpectNames, 0, 0, 0, "a@0,b@0,c@0,d@2", NULL, NULL},
    {"removeHead", kSlotRemoveHead, 0, 0, 0, NULL, NULL, NULL},
    {"removeTail", kSlotRemoveTail, 0, 0, 0, NULL, NULL, NULL},
    {"removeAt the first", kSlotRemoveAt, 0, 0, 0, NULL, NULL, NULL},
    {"after removeHead, removeTail and removeAt", kSlotExpectNames, 0, 0, 0, "c@0", NULL, NULL},
    {"delete the set's collection", kSlotDestroy, 0, 0, 0, NULL, NULL, NULL},
    {"count of the set", kSlotCountSet, 0, 0, 4, NULL, NULL, NULL},
    {"test of the set without definitions", kSlotHasSet, 0, kSlotIgnoreBlockDef, 1, NULL, NULL, NULL},
};

#ifdef __cplusplus
} /* namespace cases */
#endif

#endif /* ORMA_TESTING_CASES_SLOT_SCRIPT_H */
