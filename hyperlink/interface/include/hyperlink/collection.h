// OxDbHyperlinkCollection: an ordered list of hyperlinks that owns its members, as callers in
// every module see it. Every read of the hyperlink extension hands out a new one, which the
// caller deletes; index 0 is the head.
//
// The order of the virtual operations is part of the interface that other modules call and
// never changes: destructor, addHead, addTail, addAt, removeHead, removeTail, removeAt, count,
// item.
//
// Ownership: the collection owns every hyperlink in it and deletes it when it is removed and
// when the collection is deleted. item() lends a pointer, valid while its hyperlink stays in
// the collection; the caller may change that hyperlink but must not delete it.
// Threads: one thread at a time.
#pragma once

#include <cstdint>

class OxDbHyperlink;

class OxDbHyperlinkCollection {
public:
    virtual ~OxDbHyperlinkCollection() = default;

    /// Create a hyperlink with the three texts (null stores the empty text) and nesting level 0
    /// and put it at the head, at the tail, or at `index` (0 to count(); count() appends).
    /// When it cannot be created or placed, or the index is out of range, nothing changes.
    virtual void addHead(const char* name, const char* description, const char* subLocation) = 0;
    virtual void addTail(const char* name, const char* description, const char* subLocation) = 0;
    virtual void addAt(std::int32_t index, const char* name, const char* description,
                       const char* subLocation) = 0;
    /// Remove and delete the hyperlink at the head, at the tail, or at `index` (0 to
    /// count() - 1). On an empty collection or an index out of range nothing happens.
    virtual void removeHead() = 0;
    virtual void removeTail() = 0;
    virtual void removeAt(std::int32_t index) = 0;
    virtual std::int32_t count() const = 0;
    /// The hyperlink at `index` (0 to count() - 1), lent; null for an index out of range.
    virtual OxDbHyperlink* item(std::int32_t index) const = 0;

protected:
    OxDbHyperlinkCollection() = default;
    OxDbHyperlinkCollection(const OxDbHyperlinkCollection&) = default;
    OxDbHyperlinkCollection& operator=(const OxDbHyperlinkCollection&) = default;
};
