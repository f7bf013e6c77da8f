// Helpers of the entity-hyperlink tests: a fixture with the module loaded through the host and
// a database, whose objects hold records of items (testing/items.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host/database.h"
#include "host/runtime.h"
#include "module/hyperlink_pe.h"
#include "testing/items.h"
#include "testing/links.h"
#include "testing/loaded_module.h"

/// The items of `list` after its first (application) item; the application item itself must
/// be 1001 "PE_URL".
Items itemsAfterApplication(const ResultBuffer* list);

using CollectionPtr = std::unique_ptr<OxDbHyperlinkCollection>;

/// What a read through the extension gave.
struct ReadResult {
    Orma::ErrorStatus status;
    bool gotCollection;  // the output was not null
    Links links;
};

/// The count and the test of one object or one set, each with its status.
struct Summary {
    Orma::ErrorStatus countStatus;
    std::int32_t count;
    Orma::ErrorStatus hasStatus;
    bool has;
};

class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override;
    /// Every test ends with nothing of the database open.
    void TearDown() override;

    /// Adds `object` to the database; its id.
    OxDbObjectId add(OxDbObject* object);
    /// Adds a plain entity holding `items` as its "PE_URL" data (none when empty).
    OxDbObjectId addEntity(const Items& items = {});
    /// Adds a block definition holding `items`, and a block reference that shows it and holds
    /// `ownItems`; the reference's id, and the definition's through `definition`.
    OxDbObjectId addReference(const Items& ownItems, const Items& definitionItems,
                              OxDbObjectId* definition = nullptr);
    /// Adds a block reference that shows `shown` (any id) and holds `ownItems`.
    OxDbObjectId addReferenceTo(OxDbObjectId shown, const Items& ownItems = {});
    /// Makes the database know "PE_URL" (its record closed again).
    void registerPeUrl();
    /// Writes `items` as the "PE_URL" data of `id`, through the host.
    void writeRecord(OxDbObjectId id, const Items& items);
    /// The "PE_URL" items of `id` after its application item; `present` tells whether the
    /// object held any "PE_URL" data.
    Items recordOf(OxDbObjectId id, bool* present = nullptr);
    /// The object added with `id`, without opening it: for its statistics and test hooks.
    OxDbObject* objectOf(OxDbObjectId id) const;

    /// Opens `id` for read, reads it through the extension, closes it.
    ReadResult read(OxDbObjectId id, bool oneOnly = false, bool ignoreBlockDef = false);
    ReadResult readSet(const std::vector<OxDbObjectId>& ids, bool oneOnly = false,
                       bool ignoreBlockDef = false);
    /// getHyperlinkCount and hasHyperlink of `id` (opened for read) or of the set `ids`. The
    /// answer of the test starts as the opposite of what the count implies, so that an answer
    /// left unwritten shows.
    Summary summarize(OxDbObjectId id, bool ignoreBlockDef);
    Summary summarizeSet(const std::vector<OxDbObjectId>& ids, bool ignoreBlockDef);
    /// Opens `id` for write, stores `collection` through the extension, closes it.
    Orma::ErrorStatus store(OxDbObjectId id, OxDbHyperlinkCollection* collection);
    /// A new empty collection of the module's, owned by the test.
    CollectionPtr newCollection();
    /// A new collection of the module's holding `links` (texts only; levels are 0).
    CollectionPtr collectionOf(const Links& links);

    std::unique_ptr<LoadedModule> module;
    OxDbDatabase db;
    std::map<std::uint32_t, OxDbObject*> added;
    OxDbEntityHyperlinkPE* extension = nullptr;
};
