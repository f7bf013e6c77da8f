#include "hyperlink_operations.h"

#include "host/drawing/opened_object.h"

namespace {

// The ids of a selection as the array the object-set forms take.
class IdArray {
public:
    explicit IdArray(const std::vector<OxDbObjectId>& ids) : mArray(static_cast<std::int32_t>(ids.size())) {
        for (const OxDbObjectId id : ids) mComplete = mComplete && mArray.append(id) >= 0;
    }
    bool complete() const { return mComplete; }
    OxDbObjectIdArray*& pointer() { return mPointer; }

private:
    OxDbObjectIdArray mArray;
    OxDbObjectIdArray* mPointer = &mArray;
    bool mComplete = true;
};

// Takes over a collection handed out by the extension and deletes it.
struct CollectionOwner {
    OxDbHyperlinkCollection* collection = nullptr;
    ~CollectionOwner() { delete collection; }
};

void copyRows(const OxDbHyperlinkCollection& collection, std::vector<HyperlinkRow>& rows) {
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        const OxDbHyperlink* link = collection.item(i);
        if (link == nullptr) continue;
        HyperlinkRow row;
        row.name = link->name();
        row.description = link->description();
        row.subLocation = link->subLocation();
        row.displayString = link->displayString();
        row.nestingLevel = link->nestingLevel();
        row.isOutermost = link->isOutermost();
        rows.push_back(std::move(row));
    }
}

// Runs the single-object form on the one object of the selection, opened for read (its failed
// open is the status), or the object-set form on its ids.
template <class OnObject, class OnSet>
Orma::ErrorStatus onSelection(const Selection& selection, OnObject onObject, OnSet onSet) {
    if (selection.singleObject) {
        OpenedObject open(selection.ids.at(0), OxDb::kForRead);
        if (open.status() != Orma::eOk) return open.status();
        return onObject(open.object());
    }
    IdArray ids(selection.ids);
    if (!ids.complete()) return Orma::eOutOfMemory;
    return onSet(ids.pointer());
}

}  // namespace

Orma::ErrorStatus readHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool oneOnly,
                                 bool ignoreBlockDef, std::vector<HyperlinkRow>& rows) {
    rows.clear();
    CollectionOwner result;
    const Orma::ErrorStatus status = onSelection(
        selection,
        [&](OxDbObject* object) {
            return extension.getHyperlinkCollection(object, result.collection, oneOnly, ignoreBlockDef);
        },
        [&](OxDbObjectIdArray*& ids) {
            return extension.getHyperlinkCollection(ids, result.collection, oneOnly, ignoreBlockDef);
        });
    if (result.collection != nullptr) copyRows(*result.collection, rows);
    return status;
}

Orma::ErrorStatus countHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection,
                                  bool ignoreBlockDef, std::int32_t& count) {
    count = 0;
    return onSelection(selection, [&](OxDbObject* object) { return extension.getHyperlinkCount(object, count, ignoreBlockDef); },
                       [&](OxDbObjectIdArray*& ids) { return extension.getHyperlinkCount(ids, count, ignoreBlockDef); });
}

Orma::ErrorStatus testHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection,
                                 bool ignoreBlockDef, bool& has) {
    has = false;
    return onSelection(selection, [&](OxDbObject* object) { return extension.hasHyperlink(object, has, ignoreBlockDef); },
                       [&](OxDbObjectIdArray*& ids) { return extension.hasHyperlink(ids, has, ignoreBlockDef); });
}

Orma::ErrorStatus storeHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObjectId id,
                                  const std::vector<HyperlinkSpec>& links) {
    OpenedObject open(id, OxDb::kForWrite);
    if (open.status() != Orma::eOk) return open.status();
    // A caller outside the module cannot make a collection; a read of no objects hands out an
    // empty one.
    CollectionOwner built;
    IdArray none(std::vector<OxDbObjectId>{});
    const Orma::ErrorStatus status = extension.getHyperlinkCollection(none.pointer(), built.collection, false, false);
    if (built.collection == nullptr) return Orma::eOutOfMemory;
    if (status != Orma::eOk) return status;
    for (const HyperlinkSpec& link : links)
        built.collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    // addTail reports nothing; a hyperlink it could not make shows as a missing one.
    if (built.collection->count() != static_cast<std::int32_t>(links.size())) return Orma::eOutOfMemory;
    return extension.setHyperlinkCollection(open.object(), built.collection);
}
