// The module's operations as orma calls them, on a selection of a loaded drawing. Reads into
// rows copy every hyperlink out of the module's collection (display text included, since it
// lives only until the next display request) and delete the collection before they return; a
// listing keeps the collection instead and lends its rows one at a time, for output that
// streams.
//
// Where each hyperlink lives: a read's rows are attributed to the object whose "PE_URL" record
// holds them (`handle`) and to the selected object that led the read there (`readFrom`). The
// module stamps every object a read decodes with a nesting level of its own (one per entity of
// a set, one more for each block definition opened), so the attribution follows the read's
// walk: orma opens the same objects in the same order and gives each one the level the module
// gave it. It never reads a record itself; every text comes from the module.
// Threads: the main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "module/hyperlink_pe.h"

/// One hyperlink as a read gave it, and where it lives.
struct HyperlinkRow {
    std::string name;
    std::string description;
    std::string subLocation;
    std::string displayString;
    std::int32_t nestingLevel = 0;
    bool isOutermost = true;

    /// The object whose record holds the hyperlink: the object read, or for the hyperlinks of a
    /// block definition that a reference shows, the definition. 0 when the read gave a level
    /// that no object of its walk has (a module that counts levels otherwise).
    std::uint64_t handle = 0;
    /// The selected object that led the read to it: the object itself, or the block reference.
    std::uint64_t readFrom = 0;
    /// The class of the object `handle` ("OxDbLine", "OxDbBlockTableRecord", ...).
    std::string objectClass;
    /// Whether `handle` is a block definition, and then the block's name (empty otherwise).
    bool isBlockDefinition = false;
    std::string blockName;
    /// Its place among the hyperlinks of `handle`'s own record, 0 first, as far as this read
    /// went (a read with oneOnly gives only the first).
    std::int32_t index = 0;
};

/// A row as a listing lends it: the texts are the module's and the host's, valid during the
/// call that lends the row only (the display text until the next display request).
struct HyperlinkRowView {
    const char* name = "";
    const char* description = "";
    const char* subLocation = "";
    const char* displayString = "";
    std::int32_t nestingLevel = 0;
    bool isOutermost = true;
    std::uint64_t handle = 0;
    std::uint64_t readFrom = 0;
    const char* objectClass = "";
    bool isBlockDefinition = false;
    const char* blockName = "";
    std::int32_t index = 0;
};
/// The view of a row held in full.
HyperlinkRowView viewOf(const HyperlinkRow& row);

/// What an operation works on: one object, which orma opens for read and hands to the
/// single-object form (a failed open is the operation's status), or an ordered set of ids for
/// the object-set form, which opens them itself.
struct Selection {
    bool singleObject = false;
    std::vector<OxDbObjectId> ids;  // exactly one when singleObject
};

/// The three texts of one hyperlink, as a command gives them to store or reads them back.
struct HyperlinkTexts {
    std::string name;
    std::string description;
    std::string subLocation;
    bool operator==(const HyperlinkTexts& other) const {
        return name == other.name && description == other.description && subLocation == other.subLocation;
    }
    bool operator!=(const HyperlinkTexts& other) const { return !(*this == other); }
    /// False when all three texts are empty: such a hyperlink is not stored.
    bool hasText() const { return !name.empty() || !description.empty() || !subLocation.empty(); }
};

/// getHyperlinkCollection on the selection; `rows` receives what the collection held, each
/// row attributed to its object. The read's status. Throws std::bad_alloc when a row cannot be
/// made whole (its display text included).
Orma::ErrorStatus readHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool oneOnly,
                                 bool ignoreBlockDef, std::vector<HyperlinkRow>& rows);
/// What a read gave, kept as the module's collection: each row is made as it is walked, so that
/// a read of millions of hyperlinks holds no copy of them. The drawing and the selection must
/// outlive it and stay unchanged.
class HyperlinkListing {
public:
    HyperlinkListing();
    ~HyperlinkListing();
    HyperlinkListing(const HyperlinkListing&) = delete;
    HyperlinkListing& operator=(const HyperlinkListing&) = delete;
    /// The number of rows.
    std::size_t size() const;
    /// Each row in order, attributed to its object (the objects of the read are opened again,
    /// in the read's order, as the walk reaches them). Throws std::bad_alloc when a row cannot be
    /// made whole (its display text included).
    void forEachRow(const std::function<void(const HyperlinkRowView& row)>& onRow) const;

    /// getHyperlinkCollection on the selection, into `listing`; the read's status.
    friend Orma::ErrorStatus readHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool oneOnly,
                                            bool ignoreBlockDef, HyperlinkListing& listing);

private:
    struct State;
    std::unique_ptr<State> mState;
};
/// getHyperlinkCount on the selection; `count` is 0 when the object cannot be opened.
Orma::ErrorStatus countHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection,
                                  bool ignoreBlockDef, std::int32_t& count);
/// hasHyperlink on the selection; `has` is false when the object cannot be opened.
Orma::ErrorStatus testHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection,
                                 bool ignoreBlockDef, bool& has);

/// The hyperlinks of `object`'s own record (the single-object read with ignoreBlockDef, so a
/// block definition's are never among them), open in any mode. The read's status.
Orma::ErrorStatus readOwnHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObject* object,
                                    std::vector<HyperlinkTexts>& links);

/// The own hyperlinks of one object, as readOwnHyperlinks gives them.
struct ObjectHyperlinks {
    OxDbObjectId id;
    std::uint64_t handle = 0;
    std::vector<HyperlinkTexts> links;
};

class Progress;

/// Calls onObject(object, links) with the own hyperlinks of every object of `db` that is not
/// erased and holds any, in file order, one object at a time, opened for read while it is
/// called; onObject may take the links. `progress`, when not null, is advanced for each object.
/// eOk, or the status of the first read that fails, with that object's handle in `failedHandle`.
Orma::ErrorStatus eachObjectsHyperlinks(
    OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, Progress* progress, std::uint64_t& failedHandle,
    const std::function<void(const OxDbObject& object, std::vector<HyperlinkTexts>& links)>& onObject);

/// The same, every object's hyperlinks collected in `objects`, which holds those before the
/// failed one when a read fails.
Orma::ErrorStatus readEveryObject(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, Progress& progress,
                                  std::vector<ObjectHyperlinks>& objects, std::uint64_t& failedHandle);

/// Builds a collection of `links` in order (an empty collection from an object-set read of no
/// ids, then addTail) and stores it with setHyperlinkCollection on `object`, open for write.
/// The store's status. Throws std::bad_alloc when the collection cannot be built to hold
/// exactly `links`, every text as given: nothing is stored then.
Orma::ErrorStatus storeHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObject* object,
                                  const std::vector<HyperlinkTexts>& links);
/// The same on the object `id`, which it opens for write; the open's status when that fails.
Orma::ErrorStatus storeHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObjectId id,
                                  const std::vector<HyperlinkTexts>& links);
