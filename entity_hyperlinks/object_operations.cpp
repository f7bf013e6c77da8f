// The single-object operations of the hyperlink extension, and the read of one object (with
// the block definition of a block reference) that the object-set operations share.
#include "collection_count.h"
#include "entity_hyperlinks/extended_data_report.h"
#include "entity_hyperlinks/record.h"
#include "extension.h"
#include "hyperlink/collection_impl.h"

// The record of one object: fetched from the object, decoded or encoded by the codec, released.
Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::decodeHyperlinkData(OxDbObject* object,
                                                                 OxDbHyperlinkCollectionImpl* collection,
                                                                 const bool& oneOnly,
                                                                 const std::int32_t& level) {
    ResultBuffer* const list = object->extendedData(PeUrl::kApplicationName);
    // A copy the host could not make is not an object without hyperlinks, where the host tells
    // the two apart.
    if (list == nullptr && lastCopyRanOutOfMemory()) return Orma::eOutOfMemory;
    const Orma::ErrorStatus status = decodeHyperlinkRecord(list, collection, oneOnly, level);
    oxutRelRb(list);
    return status;
}

ResultBuffer* OxDbEntityHyperlinkPEImpl::encodeHyperlinkData(const OxDbHyperlinkCollection* collection) {
    return encodeHyperlinkRecord(collection);
}

Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::readObjectHyperlinks(OxDbObject* object,
                                                                  OxDbHyperlinkCollectionImpl* collection,
                                                                  const bool& oneOnly,
                                                                  const bool& ignoreBlockDef,
                                                                  std::int32_t& level) {
    // A malformed record is not reported: the hyperlinks decoded before the fault are the answer.
    // Memory that ran out is: the answer is then not whole.
    if (decodeHyperlinkData(object, collection, oneOnly, level) == Orma::eOutOfMemory) return Orma::eOutOfMemory;
    if (collection->count() > 0 && oneOnly) return Orma::eOk;
    if (ignoreBlockDef) return Orma::eOk;
    if (!isKindOf(object, OxDbBlockReference::desc())) return Orma::eOk;

    const OxDbObjectId definitionId = static_cast<OxDbBlockReference*>(object)->blockTableRecord();
    OxDbBlockTableRecord* definition = nullptr;
    const Orma::ErrorStatus status =
        openObjectAs(definition, definitionId, OxDb::kForRead, false);
    if (status != Orma::eOk) {
        oxutPrintf("\noxdbOpenObject of Block Definition failed:");
        return status;
    }
    ++level;
    const Orma::ErrorStatus decoded = decodeHyperlinkData(definition, collection, oneOnly, level);
    (void)definition->close();
    return decoded == Orma::eOutOfMemory ? Orma::eOutOfMemory : Orma::eOk;
}

Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::getHyperlinkCollection(OxDbObject* object,
                                                                    OxDbHyperlinkCollection*& collection,
                                                                    bool oneOnly, bool ignoreBlockDef) {
    OxDbHyperlinkCollectionImpl* result = createHyperlinkCollection();
    collection = result;
    if (result == nullptr) return Orma::eOutOfMemory;
    if (object == nullptr) return Orma::eInvalidInput;
    std::int32_t level = 0;
    return readObjectHyperlinks(object, result, oneOnly, ignoreBlockDef, level);
}

Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::getHyperlinkCount(OxDbObject* object, std::int32_t& count,
                                                               bool ignoreBlockDef) {
    OxDbHyperlinkCollection* collection = nullptr;
    // Through the operation table, so that a derived class's read is counted.
    const Orma::ErrorStatus status = this->getHyperlinkCollection(object, collection, false, ignoreBlockDef);
    count = takeCount(collection);
    return status;
}

Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::hasHyperlink(OxDbObject* object, bool& has,
                                                          bool ignoreBlockDef) {
    OxDbHyperlinkCollection* collection = nullptr;
    const Orma::ErrorStatus status = this->getHyperlinkCollection(object, collection, true, ignoreBlockDef);
    has = takeCount(collection) >= 1;
    return status;
}

Orma::ErrorStatus OxDbEntityHyperlinkPEImpl::setHyperlinkCollection(OxDbObject* object,
                                                                    OxDbHyperlinkCollection* collection) {
    if (object == nullptr || collection == nullptr) return Orma::eInvalidInput;

    // The new record replaces the old one in a single write: the host replaces an application's
    // data with the items that follow its application item, and changes nothing when it refuses.
    // Clearing the old record first would lose it whenever the write then failed, and putting it
    // back can fail too when memory has run out.
    ResultBuffer* const newRecord = encodeHyperlinkData(collection);
    if (newRecord == nullptr) return Orma::eOutOfMemory;  // the host could not build the list
    Orma::ErrorStatus registration = Orma::eOk;
    (void)registerApplicationName(object->database(), PeUrl::kApplicationName, &registration);
    Orma::ErrorStatus status = object->setExtendedData(newRecord);
    oxutRelRb(newRecord);
    // A name the database could not record for want of memory is why the write was refused.
    if (status != Orma::eOk && registration == Orma::eOutOfMemory) status = Orma::eOutOfMemory;
    return status;
}
