#include "hyperlink_operations.h"

#include <new>

#include "drawing/opened_object.h"
#include "progress.h"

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

// One object a read decodes: the level the module gives its hyperlinks, and where they live.
// Its texts are the host's: a class's name lives as long as the class, a block's name as long
// as the drawing, which a read does not change.
struct WalkStep {
    std::int32_t level = 0;
    std::uint64_t handle = 0;
    std::uint64_t readFrom = 0;
    const char* objectClass = "";
    bool isBlockDefinition = false;
    const char* blockName = "";
};

WalkStep stepOf(const OxDbObject& object, std::int32_t level, std::uint64_t readFrom) {
    WalkStep step{level, object.handle(), readFrom, object.isA()->name(), false, ""};
    if (object.isA()->isDerivedFrom(OxDbBlockTableRecord::desc())) {
        step.isBlockDefinition = true;
        step.blockName = static_cast<const OxDbBlockTableRecord&>(object).name();
    }
    return step;
}

// The objects a read of the selection decodes, in its order, with their levels, one at a time.
// It opens what the module opens, as the module opens it (for read, erased objects refused):
// each object of a set as an entity, and the walk ends at the first that cannot be opened as
// one; a block reference's definition unless `ignoreBlockDef`, which takes a level of its own
// only when it opens as a block definition. Each object of a set takes one more level after
// it. Whether `oneOnly` ends the walk early changes no level of the hyperlinks the read gave.
class Walk {
public:
    Walk(const Selection& selection, bool ignoreBlockDef) : mSelection(selection), mIgnoreBlockDef(ignoreBlockDef) {}

    /// The next step, or false at the end of the walk.
    bool next(WalkStep& step) {
        if (mHasDefinition) {
            mHasDefinition = false;
            step = mDefinition;
            return true;
        }
        if (mEnded || mAt == mSelection.ids.size()) return false;
        const OpenedObject open(mSelection.ids[mAt++], OxDb::kForRead);
        if (open.object() == nullptr || (!mSelection.singleObject && open.as<OxDbEntity>() == nullptr)) {
            mEnded = true;
            return false;
        }
        const OxDbObject& object = *open.object();
        step = stepOf(object, mLevel, object.handle());
        if (const OxDbBlockReference* reference = open.as<OxDbBlockReference>()) {
            if (!mIgnoreBlockDef) {
                const OpenedObject definition(reference->blockTableRecord(), OxDb::kForRead);
                if (definition.as<OxDbBlockTableRecord>() != nullptr) {
                    mDefinition = stepOf(*definition.object(), ++mLevel, object.handle());
                    mHasDefinition = true;
                }
            }
        }
        ++mLevel;
        return true;
    }

private:
    const Selection& mSelection;
    const bool mIgnoreBlockDef;
    std::size_t mAt = 0;
    std::int32_t mLevel = 0;
    bool mEnded = false;
    bool mHasDefinition = false;
    WalkStep mDefinition;
};

// Lends the rows of a collection, in order, each with the object of its level. Rows come in
// the order of the walk, so one pass over both suffices; a row whose level no step has stays
// unattributed (handle 0).
void eachRow(const OxDbHyperlinkCollection& collection, const Selection& selection, bool ignoreBlockDef,
             const std::function<void(const HyperlinkRowView&)>& onRow) {
    Walk walk(selection, ignoreBlockDef);
    WalkStep step;
    bool hasStep = walk.next(step);
    std::int32_t index = 0;  // of the next row of `step`
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        const OxDbHyperlink* link = collection.item(i);
        if (link == nullptr) continue;
        HyperlinkRowView row;
        row.name = link->name();
        row.description = link->description();
        row.subLocation = link->subLocation();
        row.displayString = link->displayString();
        // A display text is empty for a hyperlink with any text only when it could not be made.
        if (*row.displayString == '\0' && !(*row.name == '\0' && *row.description == '\0' && *row.subLocation == '\0'))
            throw std::bad_alloc();
        row.nestingLevel = link->nestingLevel();
        row.isOutermost = link->isOutermost();
        while (hasStep && step.level < row.nestingLevel) {
            hasStep = walk.next(step);
            index = 0;
        }
        if (hasStep && step.level == row.nestingLevel) {
            row.handle = step.handle;
            row.readFrom = step.readFrom;
            row.objectClass = step.objectClass;
            row.isBlockDefinition = step.isBlockDefinition;
            row.blockName = step.blockName;
            row.index = index++;
        }
        onRow(row);
    }
}

// Whether `collection` holds `links`, in order, with every text as given.
bool holdsExactly(const OxDbHyperlinkCollection& collection, const std::vector<HyperlinkTexts>& links) {
    if (collection.count() != static_cast<std::int32_t>(links.size())) return false;
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        const OxDbHyperlink* held = collection.item(i);
        const HyperlinkTexts& given = links[static_cast<std::size_t>(i)];
        if (held == nullptr || given.name != held->name() || given.description != held->description() ||
            given.subLocation != held->subLocation())
            return false;
    }
    return true;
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
    if (!ids.complete()) throw std::bad_alloc();  // orma could not make the set
    return onSet(ids.pointer());
}

}  // namespace

HyperlinkRowView viewOf(const HyperlinkRow& row) {
    HyperlinkRowView view;
    view.name = row.name.c_str();
    view.description = row.description.c_str();
    view.subLocation = row.subLocation.c_str();
    view.displayString = row.displayString.c_str();
    view.nestingLevel = row.nestingLevel;
    view.isOutermost = row.isOutermost;
    view.handle = row.handle;
    view.readFrom = row.readFrom;
    view.objectClass = row.objectClass.c_str();
    view.isBlockDefinition = row.isBlockDefinition;
    view.blockName = row.blockName.c_str();
    view.index = row.index;
    return view;
}

struct HyperlinkListing::State {
    CollectionOwner result;
    const Selection* selection = nullptr;
    bool ignoreBlockDef = false;
};

HyperlinkListing::HyperlinkListing() : mState(new State) {}
HyperlinkListing::~HyperlinkListing() = default;

std::size_t HyperlinkListing::size() const {
    return mState->result.collection != nullptr ? static_cast<std::size_t>(mState->result.collection->count()) : 0;
}

void HyperlinkListing::forEachRow(const std::function<void(const HyperlinkRowView& row)>& onRow) const {
    if (mState->result.collection != nullptr) eachRow(*mState->result.collection, *mState->selection, mState->ignoreBlockDef, onRow);
}

Orma::ErrorStatus readHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool oneOnly,
                                 bool ignoreBlockDef, HyperlinkListing& listing) {
    OxDbHyperlinkCollection*& collection = listing.mState->result.collection;
    delete collection;
    collection = nullptr;
    listing.mState->selection = &selection;
    listing.mState->ignoreBlockDef = ignoreBlockDef;
    return onSelection(
        selection,
        [&](OxDbObject* object) { return extension.getHyperlinkCollection(object, collection, oneOnly, ignoreBlockDef); },
        [&](OxDbObjectIdArray*& ids) { return extension.getHyperlinkCollection(ids, collection, oneOnly, ignoreBlockDef); });
}

Orma::ErrorStatus readHyperlinks(OxDbEntityHyperlinkPE& extension, const Selection& selection, bool oneOnly,
                                 bool ignoreBlockDef, std::vector<HyperlinkRow>& rows) {
    rows.clear();
    HyperlinkListing listing;
    const Orma::ErrorStatus status = readHyperlinks(extension, selection, oneOnly, ignoreBlockDef, listing);
    listing.forEachRow([&](const HyperlinkRowView& view) {
        HyperlinkRow row;
        row.name = view.name;
        row.description = view.description;
        row.subLocation = view.subLocation;
        row.displayString = view.displayString;
        row.nestingLevel = view.nestingLevel;
        row.isOutermost = view.isOutermost;
        row.handle = view.handle;
        row.readFrom = view.readFrom;
        row.objectClass = view.objectClass;
        row.isBlockDefinition = view.isBlockDefinition;
        row.blockName = view.blockName;
        row.index = view.index;
        rows.push_back(std::move(row));
    });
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

Orma::ErrorStatus readOwnHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObject* object,
                                    std::vector<HyperlinkTexts>& links) {
    links.clear();
    CollectionOwner result;
    const Orma::ErrorStatus status = extension.getHyperlinkCollection(object, result.collection, false, true);
    if (result.collection == nullptr) return status;
    for (std::int32_t i = 0; i < result.collection->count(); ++i) {
        const OxDbHyperlink* link = result.collection->item(i);
        if (link != nullptr) links.push_back(HyperlinkTexts{link->name(), link->description(), link->subLocation()});
    }
    return status;
}

Orma::ErrorStatus eachObjectsHyperlinks(
    OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, Progress* progress, std::uint64_t& failedHandle,
    const std::function<void(const OxDbObject& object, std::vector<HyperlinkTexts>& links)>& onObject) {
    std::vector<HyperlinkTexts> links;
    for (std::int32_t i = 0; i < db.numObjects(); ++i) {
        if (progress != nullptr) progress->advance(static_cast<std::size_t>(i));
        const OpenedObject open(db.objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
        if (open.object() == nullptr || open.object()->isErased()) continue;
        const Orma::ErrorStatus status = readOwnHyperlinks(extension, open.object(), links);
        if (status != Orma::eOk) {
            failedHandle = open.object()->handle();
            return status;
        }
        if (!links.empty()) onObject(*open.object(), links);
    }
    return Orma::eOk;
}

Orma::ErrorStatus readEveryObject(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, Progress& progress,
                                  std::vector<ObjectHyperlinks>& objects, std::uint64_t& failedHandle) {
    objects.clear();
    failedHandle = 0;
    return eachObjectsHyperlinks(extension, db, &progress, failedHandle,
                                 [&](const OxDbObject& object, std::vector<HyperlinkTexts>& links) {
                                     objects.push_back(ObjectHyperlinks{object.objectId(), object.handle(), std::move(links)});
                                     links.clear();
                                 });
}

Orma::ErrorStatus storeHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObject* object,
                                  const std::vector<HyperlinkTexts>& links) {
    // A caller outside the module cannot make a collection; a read of no objects hands out an
    // empty one.
    CollectionOwner built;
    IdArray none(std::vector<OxDbObjectId>{});
    const Orma::ErrorStatus status = extension.getHyperlinkCollection(none.pointer(), built.collection, false, false);
    if (status == Orma::eOutOfMemory) throw std::bad_alloc();  // the collection could not be made
    if (status != Orma::eOk) return status;
    for (const HyperlinkTexts& link : links)
        built.collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    // addTail reports nothing: a hyperlink it could not make is missing, a text it could not copy
    // is empty. Either is a collection orma could not build, never one to store.
    if (!holdsExactly(*built.collection, links)) throw std::bad_alloc();
    return extension.setHyperlinkCollection(object, built.collection);
}

Orma::ErrorStatus storeHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObjectId id,
                                  const std::vector<HyperlinkTexts>& links) {
    OpenedObject open(id, OxDb::kForWrite);
    if (open.status() != Orma::eOk) return open.status();
    return storeHyperlinks(extension, open.object(), links);
}
