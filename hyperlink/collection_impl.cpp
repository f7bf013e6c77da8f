#include "hyperlink/collection_impl.h"

#include <new>

#include "hyperlink/hyperlink_impl.h"

namespace {

// Makes a hyperlink with the three texts and level 0 and puts it at `index`. An index out of
// range does nothing; a hyperlink that cannot be placed is deleted again.
void insertNew(OxArray<OxDbHyperlink*>& entries, std::int32_t index, const char* name,
               const char* description, const char* subLocation) {
    if (index < 0 || index > entries.length()) return;
    OxDbHyperlink* hyperlink = createHyperlink();
    if (hyperlink == nullptr) return;
    hyperlink->setName(name);
    hyperlink->setDescription(description);
    hyperlink->setSubLocation(subLocation);
    if (!entries.insertAt(index, hyperlink)) delete hyperlink;
}

// Takes the entry at `index` out, then deletes its hyperlink, so the collection is whole
// while the hyperlink's destructor runs. An index out of range does nothing.
void removeEntry(OxArray<OxDbHyperlink*>& entries, std::int32_t index) {
    if (index < 0 || index >= entries.length()) return;
    OxDbHyperlink* hyperlink = entries.at(index);
    entries.removeAt(index);
    delete hyperlink;
}

}  // namespace

OxDbHyperlinkCollectionImpl::OxDbHyperlinkCollectionImpl() : entries(0, 8) {}

OxDbHyperlinkCollectionImpl::~OxDbHyperlinkCollectionImpl() {
    for (std::int32_t i = 0; i < entries.length(); ++i) delete entries.at(i);
}

void OxDbHyperlinkCollectionImpl::addHead(const char* name, const char* description,
                                          const char* subLocation) {
    insertNew(entries, 0, name, description, subLocation);
}

void OxDbHyperlinkCollectionImpl::addTail(const char* name, const char* description,
                                          const char* subLocation) {
    insertNew(entries, entries.length(), name, description, subLocation);
}

void OxDbHyperlinkCollectionImpl::addAt(std::int32_t index, const char* name,
                                        const char* description, const char* subLocation) {
    insertNew(entries, index, name, description, subLocation);
}

void OxDbHyperlinkCollectionImpl::removeHead() { removeEntry(entries, 0); }

void OxDbHyperlinkCollectionImpl::removeTail() { removeEntry(entries, entries.length() - 1); }

void OxDbHyperlinkCollectionImpl::removeAt(std::int32_t index) { removeEntry(entries, index); }

std::int32_t OxDbHyperlinkCollectionImpl::count() const { return entries.length(); }

OxDbHyperlink* OxDbHyperlinkCollectionImpl::item(std::int32_t index) const {
    if (index < 0 || index >= entries.length()) return nullptr;
    return entries.at(index);
}

std::int32_t OxDbHyperlinkCollectionImpl::append(OxDbHyperlink* hyperlink) {
    if (hyperlink == nullptr) return -1;
    const std::int32_t index = entries.append(hyperlink);
    if (index < 0) delete hyperlink;
    return index;
}

OxDbHyperlinkCollectionImpl* createHyperlinkCollection() {
    return new (std::nothrow) OxDbHyperlinkCollectionImpl;
}
