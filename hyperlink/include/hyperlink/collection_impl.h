// OxDbHyperlinkCollectionImpl: the module's one implementation of OxDbHyperlinkCollection,
// and its factory. The hyperlink pointers live in an OxArray with grow length 8.
//
// The collection object comes from the ordinary free store and belongs to whoever created it.
#pragma once

#include <cstdint>

#include "hyperlink/array.h"
#include "hyperlink/collection.h"

class OxDbHyperlink;

class OxDbHyperlinkCollectionImpl : public OxDbHyperlinkCollection {
public:
    /// Empty, holding no storage.
    OxDbHyperlinkCollectionImpl();
    /// Deletes the hyperlinks from index 0 to count() - 1, then releases the storage.
    ~OxDbHyperlinkCollectionImpl() override;

    void addHead(const char* name, const char* description, const char* subLocation) override;
    void addTail(const char* name, const char* description, const char* subLocation) override;
    void addAt(std::int32_t index, const char* name, const char* description,
               const char* subLocation) override;
    void removeHead() override;
    void removeTail() override;
    void removeAt(std::int32_t index) override;
    std::int32_t count() const override;
    OxDbHyperlink* item(std::int32_t index) const override;

    /// Adopts `hyperlink` and puts it after the last entry, texts and level as they are.
    /// Returns its index (the new count() - 1). When the storage cannot grow the hyperlink is
    /// deleted and -1 returned; null is ignored (-1).
    std::int32_t append(OxDbHyperlink* hyperlink);

private:
    OxArray<OxDbHyperlink*> entries;
};

/// A new, empty collection owned by the caller; null when it cannot be allocated.
OxDbHyperlinkCollectionImpl* createHyperlinkCollection();
