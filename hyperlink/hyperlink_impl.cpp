#include "hyperlink/hyperlink_impl.h"

#include <new>

namespace {

// The display string lives in static storage that is filled at process attach and emptied at
// process detach, never by static construction or destruction: its block belongs to skHeap,
// which must still exist when the block is returned. The union keeps the compiler from
// constructing or destroying the string itself, and lets the reference below be bound at
// compile time, before any code of the module runs.
union DisplayStringStorage {
    constexpr DisplayStringStorage() : unused(0) {}
    ~DisplayStringStorage() {}  // the string is released by sharedDisplayStringRelease

    char unused;
    SkString string;
};

DisplayStringStorage displayStringStorage;

}  // namespace

SkString& sharedDisplayString = displayStringStorage.string;

void sharedDisplayStringConstruct() { new (&displayStringStorage.string) SkString(); }

void sharedDisplayStringRelease() { displayStringStorage.string.~SkString(); }

// The texts start on the shared empty representation, as construction from "" would leave
// them, without the assignment that would take them there.
OxDbHyperlinkImpl::OxDbHyperlinkImpl() : mNestingLevel(0) {}

OxDbHyperlinkImpl::~OxDbHyperlinkImpl() = default;

const char* OxDbHyperlinkImpl::name() const { return mName.text(); }
void OxDbHyperlinkImpl::setName(const char* text) { mName = text; }
const char* OxDbHyperlinkImpl::description() const { return mDescription.text(); }
void OxDbHyperlinkImpl::setDescription(const char* text) { mDescription = text; }
const char* OxDbHyperlinkImpl::subLocation() const { return mSubLocation.text(); }
void OxDbHyperlinkImpl::setSubLocation(const char* text) { mSubLocation = text; }

// The first three cases share the field's block with the display string, copying nothing;
// a later change of the field writes into a block of its own, so the display text stays.
// Only the formatted case needs a block. The string is emptied before it (which needs none), so
// that a block refused leaves the empty text, which a hyperlink with a name never shows
// otherwise, rather than the display text of another hyperlink.
const char* OxDbHyperlinkImpl::displayString() const {
    if (!mDescription.isEmpty()) {
        sharedDisplayString = mDescription;
    } else if (mName.isEmpty()) {
        sharedDisplayString = mSubLocation;
    } else if (mSubLocation.isEmpty()) {
        sharedDisplayString = mName;
    } else {
        sharedDisplayString = "";
        sharedDisplayString.assignFormatted("%s - %s", mName.text(), mSubLocation.text());
    }
    return sharedDisplayString.text();
}

bool OxDbHyperlinkImpl::isOutermost() const { return mNestingLevel == 0; }
std::int32_t OxDbHyperlinkImpl::nestingLevel() const { return mNestingLevel; }
void OxDbHyperlinkImpl::setNestingLevel(std::int32_t level) { mNestingLevel = level; }

bool OxDbHyperlinkImpl::assignFrom(const OxDbHyperlink* source) {
    if (source == nullptr) return true;
    // Assigned from the source's texts, not its strings, so the copy owns its characters
    // whatever kind of hyperlink the source is.
    // One statement each, so that the source is asked in field order.
    bool copied = mName.assign(source->name());
    copied = mDescription.assign(source->description()) && copied;
    copied = mSubLocation.assign(source->subLocation()) && copied;
    mNestingLevel = source->nestingLevel();
    return copied;
}

bool OxDbHyperlinkImpl::assignTexts(const char* name, const char* description, const char* subLocation) {
    bool copied = mName.assign(name);
    copied = mDescription.assign(description) && copied;
    copied = mSubLocation.assign(subLocation) && copied;
    return copied;
}

OxDbHyperlinkImpl* createHyperlink() { return new (std::nothrow) OxDbHyperlinkImpl; }
