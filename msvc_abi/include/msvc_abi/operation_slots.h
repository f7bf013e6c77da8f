/* The places of the operations in the three operation tables that other modules call, as the
 * C++ ABI of Microsoft's compiler lays them out: for callers that reach the module by place
 * (a client written in C, say). Every member is called as thiscall: the object in ecx, the
 * arguments on the stack, removed by the callee.
 *
 * This ABI gives a class one destructor entry, the scalar deleting destructor, which takes a
 * flags argument (1: free the object after destroying it), and places a group of overloads of
 * one name in reverse order of declaration: each single-object form of the extension comes
 * before its object-set form here. Each comment is the entry as the compiler's dump of the
 * table shows it (-Xclang -fdump-vtable-layouts); a test holds the two together. */
#ifndef ORMA_OPERATION_SLOTS_H
#define ORMA_OPERATION_SLOTS_H

/* OxDbEntityHyperlinkPE: the six of OxRxObject, then the seven hyperlink operations. */
enum OxHyperlinkExtensionSlot {
    kExtensionDeletingDestructor = 0, /* ~OxDbEntityHyperlinkPE() [scalar deleting] */
    kExtensionIsA = 1,                /* isA() const */
    kExtensionClone = 2,              /* clone() const */
    kExtensionCopyFrom = 3,           /* copyFrom(const OxRxObject *) */
    kExtensionIsEqualTo = 4,          /* isEqualTo(const OxRxObject *) const */
    kExtensionComparedTo = 5,         /* comparedTo(const OxRxObject *) const */
    kExtensionReadObject = 6,  /* getHyperlinkCollection(OxDbObject *, OxDbHyperlinkCollection *&, bool, bool) */
    kExtensionReadSet = 7,     /* getHyperlinkCollection(OxDbObjectIdArray *&, OxDbHyperlinkCollection *&, bool, bool) */
    kExtensionStore = 8,       /* setHyperlinkCollection(OxDbObject *, OxDbHyperlinkCollection *) */
    kExtensionCountObject = 9, /* getHyperlinkCount(OxDbObject *, std::int32_t &, bool) */
    kExtensionCountSet = 10,   /* getHyperlinkCount(OxDbObjectIdArray *&, std::int32_t &, bool) */
    kExtensionHasObject = 11,  /* hasHyperlink(OxDbObject *, bool &, bool) */
    kExtensionHasSet = 12      /* hasHyperlink(OxDbObjectIdArray *&, bool &, bool) */
};

/* OxDbHyperlink. */
enum OxHyperlinkSlot {
    kHyperlinkDeletingDestructor = 0, /* ~OxDbHyperlink() [scalar deleting] */
    kHyperlinkName = 1,               /* name() const */
    kHyperlinkSetName = 2,            /* setName(const char *) */
    kHyperlinkDescription = 3,        /* description() const */
    kHyperlinkSetDescription = 4,     /* setDescription(const char *) */
    kHyperlinkSubLocation = 5,        /* subLocation() const */
    kHyperlinkSetSubLocation = 6,     /* setSubLocation(const char *) */
    kHyperlinkDisplayString = 7,      /* displayString() const */
    kHyperlinkIsOutermost = 8,        /* isOutermost() const */
    kHyperlinkNestingLevel = 9        /* nestingLevel() const */
};

/* OxDbHyperlinkCollection. */
enum OxHyperlinkCollectionSlot {
    kCollectionDeletingDestructor = 0, /* ~OxDbHyperlinkCollection() [scalar deleting] */
    kCollectionAddHead = 1,            /* addHead(const char *, const char *, const char *) */
    kCollectionAddTail = 2,            /* addTail(const char *, const char *, const char *) */
    kCollectionAddAt = 3,              /* addAt(std::int32_t, const char *, const char *, const char *) */
    kCollectionRemoveHead = 4,         /* removeHead() */
    kCollectionRemoveTail = 5,         /* removeTail() */
    kCollectionRemoveAt = 6,           /* removeAt(std::int32_t) */
    kCollectionCount = 7,              /* count() const */
    kCollectionItem = 8                /* item(std::int32_t) const */
};

/* The flag of a scalar deleting destructor that frees the object. */
#define ORMA_DELETE_OBJECT 1u

#endif /* ORMA_OPERATION_SLOTS_H */
