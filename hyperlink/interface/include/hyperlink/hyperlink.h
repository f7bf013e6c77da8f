// OxDbHyperlink: a hyperlink as callers in every module see it. Three texts (the link target
// `name`, a `description` shown in its place, a `subLocation` inside the target) and the
// nesting level at which a read found it (0 on the object the read started from).
//
// The order of the virtual operations is part of the interface that other modules call and
// never changes: destructor, name, setName, description, setDescription, subLocation,
// setSubLocation, displayString, isOutermost, nestingLevel.
//
// Texts are zero-terminated 8-bit texts in the process code page. The texts a hyperlink hands
// out are borrowed and read-only: valid until that field is next set or the hyperlink is
// destroyed. displayString() is valid until the next displayString() call on any hyperlink.
// A hyperlink that sits in a collection belongs to the collection.
#pragma once

#include <cstdint>

class OxDbHyperlink {
public:
    virtual ~OxDbHyperlink() = default;

    /// The link target; never null.
    virtual const char* name() const = 0;
    /// Copies `text` into the name; null stores the empty text.
    virtual void setName(const char* text) = 0;
    virtual const char* description() const = 0;
    virtual void setDescription(const char* text) = 0;
    virtual const char* subLocation() const = 0;
    virtual void setSubLocation(const char* text) = 0;
    /// One line to show for the hyperlink: the description when there is one; else the
    /// sub-location when the name is empty; else the name when the sub-location is empty; else
    /// "name - subLocation". Valid until the next displayString() call on any hyperlink.
    /// Empty for a hyperlink with any text only when memory ran out making it.
    virtual const char* displayString() const = 0;
    /// True exactly when the nesting level is 0.
    virtual bool isOutermost() const = 0;
    virtual std::int32_t nestingLevel() const = 0;

protected:
    OxDbHyperlink() = default;
    OxDbHyperlink(const OxDbHyperlink&) = default;
    OxDbHyperlink& operator=(const OxDbHyperlink&) = default;
};
