// OxDbHyperlinkImpl: the module's one implementation of OxDbHyperlink, its factory, and the
// module-wide string that holds the latest display text.
//
// The hyperlink object comes from the ordinary free store; its texts live in SkString blocks
// from skHeap. It belongs to its creator until a collection adopts it.
#pragma once

#include <cstdint>

#include "hyperlink/hyperlink.h"
#include "support/string.h"

class OxDbHyperlinkImpl : public OxDbHyperlink {
public:
    /// Three empty texts, nesting level 0.
    OxDbHyperlinkImpl();
    ~OxDbHyperlinkImpl() override;

    const char* name() const override;
    void setName(const char* text) override;
    const char* description() const override;
    void setDescription(const char* text) override;
    const char* subLocation() const override;
    void setSubLocation(const char* text) override;
    const char* displayString() const override;
    bool isOutermost() const override;
    std::int32_t nestingLevel() const override;

    /// Stores `level`; every value is accepted.
    void setNestingLevel(std::int32_t level);
    /// Copies the name, description, sub-location and nesting level of `source`, in that order,
    /// each through the source's own virtual operation; the texts are copied, not shared.
    /// A null source changes nothing. False when a text could not be copied for want of memory:
    /// the hyperlink then holds part of the source's texts and must not be taken for a copy.
    bool assignFrom(const OxDbHyperlink* source);
    /// Sets the three texts as the setters do (null stores the empty text), telling whether
    /// every copy was made: false when memory ran out, the texts then partly set.
    bool assignTexts(const char* name, const char* description, const char* subLocation);

private:
    SkString mName;
    SkString mDescription;
    SkString mSubLocation;
    std::int32_t mNestingLevel;
};

/// A new hyperlink with empty texts and level 0, owned by the caller; null when it cannot be
/// allocated.
OxDbHyperlinkImpl* createHyperlink();

/// The display text of the latest displayString() call on any hyperlink. Usable between
/// sharedDisplayStringConstruct and sharedDisplayStringRelease.
extern SkString& sharedDisplayString;

/// Constructs the display string, empty (no heap memory). Called once, at process attach.
void sharedDisplayStringConstruct();
/// Releases the display string's block back to skHeap. Called once, at process detach, before
/// skHeap is destroyed.
void sharedDisplayStringRelease();
