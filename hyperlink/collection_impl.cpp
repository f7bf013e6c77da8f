#include "hyperlink/collection_impl.h"

#include <new>

#include "hyperlink/hyperlink_impl.h"

namespace {

// From how many hyperlinks on the destructor asks for them ahead of their deletion (a smaller
// collection is still in the cache), and how far ahead it asks for a hyperlink and its texts.
constexpr std::int32_t kAskAheadFrom = 4096;
constexpr std::int32_t kHyperlinksAhead = 6;
constexpr std::int32_t kTextsAhead = 2;

// A hint to the processor that `place` is about to be written; it never faults.
inline void prefetch(const void* place) {
#if defined(__GNUC__)
    __builtin_prefetch(place, 1);
#else
    (void)place;
#endif
}

// Asks for what the deletion of the entries after `index` will touch.
void askAhead(const OxArray<OxDbHyperlink*>& entries, std::int32_t index) {
    const std::int32_t count = entries.length();
    if (index + kHyperlinksAhead < count) prefetch(entries.at(index + kHyperlinksAhead));
    if (index + kTextsAhead < count) {
        const OxDbHyperlink* soon = entries.at(index + kTextsAhead);
        prefetch(soon->name());
        prefetch(soon->description());
        prefetch(soon->subLocation());
    }
}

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

// A large collection's hyperlinks and texts lie far apart and have left the cache by the time it
// is deleted, and each text is let go of with an atomic decrement, which waits for every memory
// access before it: fetched only as they are deleted, the texts would be waited for one by one.
// So a large collection asks for each hyperlink a few deletions ahead, and for its texts a
// little later, once the hyperlink is there to say where they are.
OxDbHyperlinkCollectionImpl::~OxDbHyperlinkCollectionImpl() {
    const std::int32_t count = entries.length();
    const bool large = count >= kAskAheadFrom;
    for (std::int32_t i = 0; i < count; ++i) {
        if (large) askAhead(entries, i);
        delete entries.at(i);
    }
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
