// OxDbEntityHyperlinkPEImpl: the implementation of the hyperlink protocol extension. It has
// no data members: one object of it, created at load, serves all callers and all databases.
// It does not override isA, so it reports the class OxDbEntityHyperlinkPE.
#pragma once

#include <cstdint>

#include "module/hyperlink_pe.h"

class OxDbHyperlinkCollectionImpl;

class OxDbEntityHyperlinkPEImpl : public OxDbEntityHyperlinkPE {
public:
    OxDbEntityHyperlinkPEImpl() = default;
    ~OxDbEntityHyperlinkPEImpl() override = default;

    Orma::ErrorStatus getHyperlinkCollection(OxDbObjectIdArray*& objectIds,
                                             OxDbHyperlinkCollection*& collection, bool oneOnly,
                                             bool ignoreBlockDef) override;
    Orma::ErrorStatus getHyperlinkCollection(OxDbObject* object,
                                             OxDbHyperlinkCollection*& collection, bool oneOnly,
                                             bool ignoreBlockDef) override;
    Orma::ErrorStatus setHyperlinkCollection(OxDbObject* object,
                                             OxDbHyperlinkCollection* collection) override;
    Orma::ErrorStatus getHyperlinkCount(OxDbObjectIdArray*& objectIds, std::int32_t& count,
                                        bool ignoreBlockDef) override;
    Orma::ErrorStatus getHyperlinkCount(OxDbObject* object, std::int32_t& count,
                                        bool ignoreBlockDef) override;
    Orma::ErrorStatus hasHyperlink(OxDbObjectIdArray*& objectIds, bool& has,
                                   bool ignoreBlockDef) override;
    Orma::ErrorStatus hasHyperlink(OxDbObject* object, bool& has, bool ignoreBlockDef) override;

private:
    /// Decodes `object`'s own record into `collection` and, unless `ignoreBlockDef` or a
    /// `oneOnly` read already found one, the record of the block definition a block reference
    /// shows, one level deeper. Raises `level` when it opens a definition. Returns eOk, the
    /// status of opening the definition, or eOutOfMemory as soon as a record could not be read
    /// whole (what was appended before stays).
    Orma::ErrorStatus readObjectHyperlinks(OxDbObject* object, OxDbHyperlinkCollectionImpl* collection,
                                           const bool& oneOnly, const bool& ignoreBlockDef,
                                           std::int32_t& level);
    /// Appends one new hyperlink, stamped with `level`, per entry of the object's "PE_URL"
    /// record: the object's list fetched, decoded (decodeHyperlinkRecord) and released. eOk;
    /// eMalformedExtendedData where decoding had to stop; eOutOfMemory when the list could not
    /// be copied or a hyperlink could not be made whole.
    Orma::ErrorStatus decodeHyperlinkData(OxDbObject* object, OxDbHyperlinkCollectionImpl* collection,
                                          const bool& oneOnly, const std::int32_t& level);
    /// A new "PE_URL" list for the hyperlinks of `collection` (encodeHyperlinkRecord), owned by
    /// the caller (release with oxutRelRb); null when the host could not build it.
    ResultBuffer* encodeHyperlinkData(const OxDbHyperlinkCollection* collection);
};
