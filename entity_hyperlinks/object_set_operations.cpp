// The object-set operations of the hyperlink extension: the hyperlinks of a set of entities,
// given by id, gathered into one collection with one nesting level along the whole set.
#include <memory>

#include "collection_count.h"
#include "extension.h"
#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink_impl.h"

Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::getHyperlinkCollection(OxDbObjectIdArray*& objectIds,
                                                                    OxDbHyperlinkCollection*& collection,
                                                                    bool oneOnly, bool ignoreBlockDef) {
    OxDbHyperlinkCollectionImpl* const result = createHyperlinkCollection();
    collection = result;
    if (result == nullptr) return Orma::eOutOfMemory;
    if (objectIds == nullptr) return Orma::eInvalidInput;

    std::int32_t level = 0;
    // The walk goes on after a block definition that cannot be opened or an entity whose close
    // fails; the first such failure is the answer, so that it is not reported as success.
    Orma::ErrorStatus firstFailure = Orma::eOk;
    for (std::int32_t index = 0; index < objectIds->length(); ++index) {
        // Each turn reads into its own collection, deleted (with its hyperlinks) on every path.
        const std::unique_ptr<OxDbHyperlinkCollectionImpl> turn(createHyperlinkCollection());
        if (turn == nullptr) return Orma::eOutOfMemory;

        OxDbEntity* entity = nullptr;
        const Orma::ErrorStatus openStatus =
            openObjectAs(entity, objectIds->at(index), OxDb::kForRead, false);
        if (openStatus != Orma::eOk) {
            oxutPrintf("\noxdbOpenObject failed:");
            return openStatus;
        }
        const Orma::ErrorStatus readStatus =
            readObjectHyperlinks(entity, turn.get(), oneOnly, ignoreBlockDef, level);
        ++level;
        const Orma::ErrorStatus closeStatus = entity->close();
        if (firstFailure == Orma::eOk) firstFailure = readStatus;
        if (firstFailure == Orma::eOk) firstFailure = closeStatus;

        // Copies, so that no hyperlink is ever shared between two collections. A copy that lost
        // a text is not appended, so the result stays a prefix of whole hyperlinks.
        for (std::int32_t i = 0; i < turn->count(); ++i) {
            OxDbHyperlinkImpl* copy = createHyperlink();
            if (copy == nullptr) return Orma::eOutOfMemory;
            if (!copy->assignFrom(turn->item(i))) {
                delete copy;
                return Orma::eOutOfMemory;
            }
            if (result->append(copy) < 0) return Orma::eOutOfMemory;  // append deleted it
        }
        // The entity's hyperlinks as far as they could be read; the walk cannot go on past them.
        if (readStatus == Orma::eOutOfMemory) return Orma::eOutOfMemory;
        if (oneOnly && result->count() > 0) break;
    }
    return firstFailure;
}

Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::getHyperlinkCount(OxDbObjectIdArray*& objectIds,
                                                               std::int32_t& count, bool ignoreBlockDef) {
    OxDbHyperlinkCollection* collection = nullptr;
    // Through the operation table, so that a derived class's read is counted.
    const Orma::ErrorStatus status =
        this->getHyperlinkCollection(objectIds, collection, false, ignoreBlockDef);
    count = takeCount(collection);
    return status;
}

Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::hasHyperlink(OxDbObjectIdArray*& objectIds, bool& has,
                                                          bool ignoreBlockDef) {
    OxDbHyperlinkCollection* collection = nullptr;
    const Orma::ErrorStatus status =
        this->getHyperlinkCollection(objectIds, collection, true, ignoreBlockDef);
    has = takeCount(collection) >= 1;
    return status;
}
