#include "hyperlink_operations.h"

#include <new>

#include "host/drawing/opened_object.h"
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

void copyRows(const OxDbHyperlinkCollection& collection, std::vector<HyperlinkRow>& rows) {
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        const OxDbHyperlink* link = collection.item(i);
        if (link == nullptr) continue;
        HyperlinkRow row;
        row.name = link->name();
        row.description = link->description();
        row.subLocation = link->subLocation();
        row.displayString = link->displayString();
        // A display text is empty for a hyperlink with any text only when it could not be made.
        if (row.displayString.empty() &&
            !(row.name.empty() && row.description.empty() && row.subLocation.empty()))
            throw std::bad_alloc();
        row.nestingLevel = link->nestingLevel();
        row.isOutermost = link->isOutermost();
        rows.push_back(std::move(row));
    }
}

// One object a read decodes: the level the module gives its hyperlinks, and where they live.
struct WalkStep {
    std::int32_t level;
    std::uint64_t handle;
    std::uint64_t readFrom;
    std::string objectClass;
    bool isBlockDefinition;
    std::string blockName;
};

WalkStep stepOf(const OxDbObject& object, std::int32_t level, std::uint64_t readFrom) {
    WalkStep step{level, object.handle(), readFrom, object.isA()->name(), false, std::string()};
    if (object.isA()->isDerivedFrom(OxDbBlockTableRecord::desc())) {
        step.isBlockDefinition = true;
        step.blockName = static_cast<const OxDbBlockTableRecord&>(object).name();
    }
    return step;
}

// The objects a read of the selection decodes, in its order, with their levels. It opens what
// the module opens, as the module opens it (for read, erased objects refused): each object of a
// set as an entity, and the walk ends at the first that cannot be opened as one; a block
// reference's definition unless `ignoreBlockDef`, which takes a level of its own only when it
// opens as a block definition. Each object of a set takes one more level after it. Whether
// `oneOnly` ends the walk early changes no level of the hyperlinks that the read did give.
std::vector<WalkStep> walkOf(const Selection& selection, bool ignoreBlockDef) {
    std::vector<WalkStep> steps;
    std::int32_t level = 0;
    for (const OxDbObjectId id : selection.ids) {
        const OpenedObject open(id, OxDb::kForRead);
        if (open.object() == nullptr) break;
        if (!selection.singleObject && open.as<OxDbEntity>() == nullptr) break;
        const OxDbObject& object = *open.object();
        steps.push_back(stepOf(object, level, object.handle()));
        if (const OxDbBlockReference* reference = open.as<OxDbBlockReference>()) {
            if (!ignoreBlockDef) {
                const OpenedObject definition(reference->blockTableRecord(), OxDb::kForRead);
                if (definition.as<OxDbBlockTableRecord>() != nullptr)
                    steps.push_back(stepOf(*definition.object(), ++level, object.handle()));
            }
        }
        ++level;
    }
    return steps;
}

// Gives each row the object of its level. Rows come in the order of the walk, so one pass over
// both suffices; a row whose level no step has stays unattributed (handle 0).
void attribute(const std::vector<WalkStep>& steps, std::vector<HyperlinkRow>& rows) {
    std::size_t at = 0;
    std::int32_t index = 0;  // of the next row of steps[at]
    for (HyperlinkRow& row : rows) {
        while (at < steps.size() && steps[at].level < row.nestingLevel) {
            ++at;
            index = 0;
        }
        if (at == steps.size() || steps[at].level != row.nestingLevel) continue;
        const WalkStep& step = steps[at];
        row.handle = step.handle;
        row.readFrom = step.readFrom;
        row.objectClass = step.objectClass;
        row.isBlockDefinition = step.isBlockDefinition;
        row.blockName = step.blockName;
        row.index = index++;
    }
}

// Whether `collection` holds `links`, in order, with every text as given.
bool holdsExactly(const OxDbHyperlinkCollection& collection, const std::vector<HyperlinkSpec>& links) {
    if (collection.count() != static_cast<std::int32_t>(links.size())) return false;
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        const OxDbHyperlink* held = collection.item(i);
        const HyperlinkSpec& given = links[static_cast<std::size_t>(i)];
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
    attribute(walkOf(selection, ignoreBlockDef), rows);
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
                                    std::vector<HyperlinkSpec>& links) {
    links.clear();
    CollectionOwner result;
    const Orma::ErrorStatus status = extension.getHyperlinkCollection(object, result.collection, false, true);
    if (result.collection == nullptr) return status;
    for (std::int32_t i = 0; i < result.collection->count(); ++i) {
        const OxDbHyperlink* link = result.collection->item(i);
        if (link != nullptr) links.push_back(HyperlinkSpec{link->name(), link->description(), link->subLocation()});
    }
    return status;
}

Orma::ErrorStatus readEveryObject(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, Progress& progress,
                                  std::vector<ObjectHyperlinks>& objects, std::uint64_t& failedHandle) {
    objects.clear();
    failedHandle = 0;
    ObjectHyperlinks next;
    for (std::int32_t i = 0; i < db.numObjects(); ++i) {
        progress.advance(static_cast<std::size_t>(i));
        const OpenedObject open(db.objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
        if (open.object() == nullptr || open.object()->isErased()) continue;
        const Orma::ErrorStatus status = readOwnHyperlinks(extension, open.object(), next.links);
        if (status != Orma::eOk) {
            failedHandle = open.object()->handle();
            return status;
        }
        if (next.links.empty()) continue;
        next.id = open.object()->objectId();
        next.handle = open.object()->handle();
        objects.push_back(std::move(next));
        next = ObjectHyperlinks();
    }
    return Orma::eOk;
}

Orma::ErrorStatus storeHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObject* object,
                                  const std::vector<HyperlinkSpec>& links) {
    // A caller outside the module cannot make a collection; a read of no objects hands out an
    // empty one.
    CollectionOwner built;
    IdArray none(std::vector<OxDbObjectId>{});
    const Orma::ErrorStatus status = extension.getHyperlinkCollection(none.pointer(), built.collection, false, false);
    if (status == Orma::eOutOfMemory) throw std::bad_alloc();  // the collection could not be made
    if (status != Orma::eOk) return status;
    for (const HyperlinkSpec& link : links)
        built.collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    // addTail reports nothing: a hyperlink it could not make is missing, a text it could not copy
    // is empty. Either is a collection orma could not build, never one to store.
    if (!holdsExactly(*built.collection, links)) throw std::bad_alloc();
    return extension.setHyperlinkCollection(object, built.collection);
}

Orma::ErrorStatus storeHyperlinks(OxDbEntityHyperlinkPE& extension, OxDbObjectId id,
                                  const std::vector<HyperlinkSpec>& links) {
    OpenedObject open(id, OxDb::kForWrite);
    if (open.status() != Orma::eOk) return open.status();
    return storeHyperlinks(extension, open.object(), links);
}
