// The rules a drawing document's content keeps, applied to the parts a walk of it hands on
// (document_walk.h), and the database they make: the top level (its known fields and their
// types, the format version), each registered application (a text the host accepts, listed
// once), each object (its fields and their types, a class the host can create, a unique handle,
// a block that names an object) and its extended data (pairs of a known code and a value of
// its type, in parts of registered applications, within the host's limit). The host applies its
// own rules itself; its refusals become faults that name the place. Faults go to LoadFaults,
// which keeps the one to report; rules whose fault could no longer be reported are skipped.
//
// The applications must be registered before the objects that use them are made. When the
// document lists them after its objects, the first pass keeps their texts and applicationsLate()
// says so; the loader then walks the document again after startSecondPass(), which registers
// them first.
// Internal to the drawing library. Threads: the thread that loads; the host's runtime is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document_walk.h"
#include "host/runtime.h"
#include "load_faults.h"

class DrawingRules : public DocumentParts {
public:
    /// `faults` must outlive the rules.
    explicit DrawingRules(LoadFaults& faults) : mFaults(faults) {}

    /// A new database and top level, for the first pass.
    void startFirstPass();
    /// A new database and top level, with the applications the first pass kept registered.
    void startSecondPass();
    /// The first pass met the registered applications after objects.
    bool applicationsLate() const { return mApplicationsLate; }

    /// The fault of the top level, place included ("the document: ..."), or empty.
    std::string topLevelProblem() const;
    /// Once the walk ended with no fault of the JSON text or the top level: sets the blocks of
    /// block references, which may name objects that come after them.
    void finish();
    /// The database made; null after it was taken.
    std::unique_ptr<OxDbDatabase> takeDatabase() { return std::move(mDb); }

    // DocumentParts
    void rootObject() override { mRootIsObject = true; }
    ElementUse field(const std::string& key, bool isArray) override;
    void fieldValue(const std::string& key, const JsonFacts& facts) override;
    void object(std::size_t index, const ObjectFacts& facts) override;
    void text(std::size_t index, const JsonFacts& facts) override;
    ElementUse use(ElementUse declared) const override;

private:
    // A block reference whose block is set once every object holds its handle.
    struct PendingBlock {
        std::uint64_t handle;
        std::size_t index;
        OxDbObjectId id;
    };

    void startPass();
    std::string objectPlace(std::size_t index, const JsonFacts* handle) const;
    bool makeObject(std::size_t index, const ObjectFacts& facts, OxDbObjectId& id, std::uint64_t& handle);
    void fillObject(std::size_t index, const ObjectFacts& facts, OxDbObjectId id);
    bool setExtendedData(std::size_t index, const JsonFacts* named, const ObjectFacts& facts, OxDbObject* object);
    bool appendItem(std::size_t index, std::size_t item, const ItemFacts& facts);
    void registerApplication(std::size_t index, const JsonFacts& facts);
    std::size_t indexOfObject(OxDbObjectId id) const;

    LoadFaults& mFaults;
    std::unique_ptr<OxDbDatabase> mDb;

    // The top level.
    bool mRootIsObject = false;
    bool mHasUnknownTopKey = false;
    std::string mUnknownTopKey;  // the least of the unknown keys, in byte order
    bool mHasVersion = false, mVersionGood = false;
    bool mHasApplications = false, mApplicationsAreArray = false;
    bool mHasObjects = false, mObjectsAreArray = false;
    bool mObjectsRead = false;  // elements of "objects" came before "registeredApplications"

    // The applications listed after the objects, kept from the first pass.
    bool mSecondPass = false;
    bool mApplicationsLate = false;
    std::vector<std::string> mLateApplications;
    std::vector<bool> mLateApplicationIsText;

    std::size_t mNumObjects = 0;
    std::vector<PendingBlock> mPendingBlocks;
    OxRxClass* mLastClass = nullptr;
    std::string mLastClassName;

    // Scratch storage of one object's extended data, reused.
    std::vector<ResultBuffer> mNodes;
    std::vector<std::string_view> mApplications;
    std::size_t mItemsInPart = 0;
    const JsonFacts* mItemNamed = nullptr;  // the handle field of the object whose items are read
};
