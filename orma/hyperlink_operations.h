// The module's operations as orma calls them, on a selection of a loaded drawing. Reads copy
// every hyperlink out of the module's collection (display text included, since it lives only
// until the next display request) and delete the collection before they return.
// Threads: the main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/hyperlink_pe.h"

/// One hyperlink as a read gave it.
struct HyperlinkRow {
    std::string name;
    std::string description;
    std::string subLocation;
    std::string displayString;
    std::int32_t nestingLevel = 0;
    bool isOutermost = true;
};

/// What an operation works on: one object, which orma opens for read and hands to the
/// single-object form (a failed open is the operation's status), or an ordered set of ids for
/// the object-set form, which opens them itself.
struct Selection {
    bool singleObject = false;
    std::vector<OxDbObjectId> ids;  // exactly one when singleObject
};

/// The texts of one hyperlink to store.
struct HyperlinkSpec {
    std::string name;
    std::string description;
    std::string subLocation;
};

/// getHyperlinkCollection on the selection; `rows` receives what the collection held.
Orma::ErrorStatus readHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool oneOnly,
                                 bool ignoreBlockDef, std::vector<HyperlinkRow>& rows);
/// getHyperlinkCount on the selection; `count` is 0 when the object cannot be opened.
Orma::ErrorStatus countHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection,
                                  bool ignoreBlockDef, std::int32_t& count);
/// hasHyperlink on the selection; `has` is false when the object cannot be opened.
Orma::ErrorStatus testHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection,
                                 bool ignoreBlockDef, bool& has);

/// Opens the object for write, builds a collection of `links` in order (an empty collection
/// from an object-set read of no ids, then addTail) and stores it with setHyperlinkCollection.
/// The status of the open, eOutOfMemory when the collection cannot be built, or the store's.
Orma::ErrorStatus storeHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObjectId id,
                                  const std::vector<HyperlinkSpec>& links);
