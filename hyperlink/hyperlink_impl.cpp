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

OxDbHyperlinkImpl::OxDbHyperlinkImpl()
    : mName(""), mDescription(""), mSubLocation(""), mNestingLevel(0) {}

OxDbHyperlinkImpl::~OxDbHyperlinkImpl() = default;

const char* OxDbHyperlinkImpl::name() const { return mName.text(); }
void OxDbHyperlinkImpl::setName(const char* text) { mName = text; }
const char* OxDbHyperlinkImpl::description() const { return mDescription.text(); }
void OxDbHyperlinkImpl::setDescription(const char* text) { mDescription = text; }
const char* OxDbHyperlinkImpl::subLocation() const { return mSubLocation.text(); }
void OxDbHyperlinkImpl::setSubLocation(const char* text) { mSubLocation = text; }

// The first three cases share the field's block with the display string, copying nothing;
// a later change of the field writes into a block of its own, so the display text stays.
const char* OxDbHyperlinkImpl::displayString() const {
    if (!mDescription.isEmpty()) {
        sharedDisplayString = mDescription;
    } else if (mName.isEmpty()) {
        sharedDisplayString = mSubLocation;
    } else if (mSubLocation.isEmpty()) {
        sharedDisplayString = mName;
    } else {
        sharedDisplayString.assignFormatted("%s - %s", mName.text(), mSubLocation.text());
    }
    return sharedDisplayString.text();
}

bool OxDbHyperlinkImpl::isOutermost() const { return mNestingLevel == 0; }
std::int32_t OxDbHyperlinkImpl::nestingLevel() const { return mNestingLevel; }
void OxDbHyperlinkImpl::setNestingLevel(std::int32_t level) { mNestingLevel = level; }

void OxDbHyperlinkImpl::assignFrom(const OxDbHyperlink* source) {
    if (source == nullptr) return;
    // Assigned from the source's texts, not its strings, so the copy owns its characters
    // whatever kind of hyperlink the source is.
    mName = source->name();
    mDescription = source->description();
    mSubLocation = source->subLocation();
    mNestingLevel = source->nestingLevel();
}

OxDbHyperlinkImpl* createHyperlink() { return new (std::nothrow) OxDbHyperlinkImpl; }
