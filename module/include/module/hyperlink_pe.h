// OxDbEntityHyperlinkPE: the hyperlink protocol extension, the module's public face. One shared
// object of it is attached to the host class OxDbObject, so every database object finds it:
//
//   OxRxDictionary* classes = static_cast<OxRxDictionary*>(
//       oxrxSysRegistry()->lookup("ClassDictionary"));
//   auto* extensionClass = static_cast<OxRxClass*>(classes->lookup("OxDbEntityHyperlinkPE"));
//   auto* pe = static_cast<OxDbEntityHyperlinkPE*>(object->queryX(extensionClass));
//
// The order of the virtual operations is part of the interface and never changes:
// the six of OxRxObject, then the seven below in the order they are declared (each object-set
// form just before the single-object form of the same name).
//
// Ownership: a read hands its new collection to the caller before it does anything else; from
// then on the collection is the caller's whatever the status, and it is null only together
// with eOutOfMemory. The caller deletes it. Objects passed in stay open as the caller gave
// them; objects the extension opens itself are closed before it returns.
// Completeness: a read or count that returns eOk gave every hyperlink the records hold, each
// with all its texts; a store that returns eOk stored every text of every hyperlink given. Any
// allocation that fails on the way is reported as eOutOfMemory, and so is a copy of extended
// data the host could not make, where the host tells that apart from an object without data
// (a host that does not answers both with a null copy, which reads as no data); a read's
// collection then holds the hyperlinks found before the failure, whole and in order, and a
// store leaves the object's old hyperlinks in place. The collection's add operations report
// nothing: a caller that builds a collection to store checks that it holds every hyperlink and
// text it added.
// Flags: `oneOnly` stops a read at the first hyperlink found; `ignoreBlockDef` keeps a read
// from following a block reference into its block definition.
// Threads: every operation runs on the caller's thread and keeps no state between calls.
#pragma once

#include <cstdint>

#include "host/database.h"
#include "host/runtime.h"
#include "hyperlink/collection.h"
#include "hyperlink/hyperlink.h"
#include "module/export.h"

class OxDbEntityHyperlinkPE : public OxRxObject {
public:
    /// The class "OxDbEntityHyperlinkPE" (parent "OxRxObject"); null while it is not
    /// registered. Cached once found.
    OXHL_EXPORT static OxRxClass* desc();
    /// Creates and registers the class when none is cached.
    OXHL_EXPORT static void rxInit();
    /// The same class as desc().
    OXHL_EXPORT OxRxClass* isA() const override;

    /// The hyperlinks of the objects in `objectIds`, in array order: each entity's own, then
    /// those of its block definition. One nesting level runs along the whole set: +1 for each
    /// block definition read and +1 after each entity. Returns eOk (every hyperlink of every
    /// entity); eOutOfMemory, which ends the walk at once; the open
    /// status of an object that cannot be opened as an entity (eWrongObjectType when it is not
    /// one: the walk stops there); otherwise the first failure met on the way (a block
    /// definition that cannot be opened, an entity whose close fails), after which the walk
    /// goes on. A null array gives an empty collection and eInvalidInput.
    virtual Orma::ErrorStatus getHyperlinkCollection(OxDbObjectIdArray*& objectIds,
                                                     OxDbHyperlinkCollection*& collection,
                                                     bool oneOnly, bool ignoreBlockDef) = 0;
    /// The hyperlinks of one open object at nesting level 0, then, for a block reference, those
    /// of its block definition at level 1. Returns eOk (all of them), eOutOfMemory, or the
    /// status of opening the block definition (the object's own hyperlinks are kept). A null
    /// object gives an empty collection and eInvalidInput.
    virtual Orma::ErrorStatus getHyperlinkCollection(OxDbObject* object,
                                                     OxDbHyperlinkCollection*& collection,
                                                     bool oneOnly, bool ignoreBlockDef) = 0;
    /// Replaces the hyperlinks stored on `object` (open for write) by those of `collection`,
    /// which stays the caller's and unchanged. Hyperlinks whose three texts are all empty are
    /// not stored. Returns the host's status of the write, or eOutOfMemory when the new record
    /// cannot be built or written for want of memory; whenever it fails, the object keeps its
    /// old hyperlinks. A null object or collection gives eInvalidInput and changes nothing.
    virtual Orma::ErrorStatus setHyperlinkCollection(OxDbObject* object,
                                                     OxDbHyperlinkCollection* collection) = 0;
    /// The number of hyperlinks the object-set read would give with `oneOnly` false, and its
    /// status. When the read could not make its collection (eOutOfMemory) the count is 0;
    /// after any other failure it is the number the read gathered before it stopped.
    virtual Orma::ErrorStatus getHyperlinkCount(OxDbObjectIdArray*& objectIds, std::int32_t& count,
                                                bool ignoreBlockDef) = 0;
    /// The same for one object.
    virtual Orma::ErrorStatus getHyperlinkCount(OxDbObject* object, std::int32_t& count,
                                                bool ignoreBlockDef) = 0;
    /// Whether the object-set read finds at least one hyperlink, and its status. When the read
    /// could not make its collection (eOutOfMemory) the answer is false.
    virtual Orma::ErrorStatus hasHyperlink(OxDbObjectIdArray*& objectIds, bool& has,
                                           bool ignoreBlockDef) = 0;
    /// The same for one object.
    virtual Orma::ErrorStatus hasHyperlink(OxDbObject* object, bool& has, bool ignoreBlockDef) = 0;
};
