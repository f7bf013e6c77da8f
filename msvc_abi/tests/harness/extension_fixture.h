// What the harness's extension cases stand on, with no C++ runtime: the module loaded through the
// host's linker as a host of this ABI loads it, a database whose objects the host makes, records
// written from case rows, what the host prints captured, and comparisons of what the module gave
// with the rows, printed in full when they differ.
// Threads: one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "checks.h"
#include "values.h"
#include "host/database.h"
#include "host/runtime.h"
#include "module/hyperlink_pe.h"
#include "testing/cases/rows.h"

/// The hyperlink module beside this program, loaded for the life of the object.
class LoadedModule {
public:
    LoadedModule();
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    /// The extension attached to the base database-object class; null when the load failed.
    OxDbEntityHyperlinkPE* extension() const { return mExtension; }
    const char* path() const { return mPath; }

private:
    char mPath[260];
    OxDbEntityHyperlinkPE* mExtension = nullptr;
};

/// Every text the host prints while it lives, one entry per oxutPrintf call.
class PrintRecorder {
public:
    PrintRecorder();
    ~PrintRecorder();
    PrintRecorder(const PrintRecorder&) = delete;
    PrintRecorder& operator=(const PrintRecorder&) = delete;

    /// Whether the texts printed are exactly `due`, in order; a failure prints both.
    bool expectPrinted(Checks& checks, cases::TextRows due, const char* what) const;

private:
    static void sink(const char* text, void* context);
    static constexpr int kMostTexts = 8;
    static constexpr std::size_t kLongestText = 96;
    char mTexts[kMostTexts][kLongestText];
    int mCount = 0;
    bool mOverflow = false;
    OxPrintSink mPrevious;
    void* mPreviousContext;
};

/// What a read gave: its status and the collection, which the caller deletes.
struct Read {
    Orma::ErrorStatus status;
    OxDbHyperlinkCollection* collection;
};

/// The count and the test of one object or one set, each with its status.
struct Summary {
    Orma::ErrorStatus countStatus;
    std::int32_t count;
    Orma::ErrorStatus hasStatus;
    bool has;
};

/// A database of the host's, with the extension of a loaded module; every case makes one.
class ExtensionFixture {
public:
    explicit ExtensionFixture(OxDbEntityHyperlinkPE* extension, Checks& checks);
    /// Checks that nothing of the database is left open.
    ~ExtensionFixture();
    ExtensionFixture(const ExtensionFixture&) = delete;
    ExtensionFixture& operator=(const ExtensionFixture&) = delete;

    /// A new object of the host class `cls`, made by the host (OxRxClass::create) and added; its id.
    OxDbObjectId add(OxRxClass* cls);
    /// A plain entity holding `entries` as its "PE_URL" record (none when empty).
    OxDbObjectId addEntity(cases::ItemRows entries);
    /// A block definition holding `definition` and a reference that shows it and holds `own`;
    /// the reference's id, the definition's through `definitionId`.
    OxDbObjectId addReference(cases::ItemRows own, cases::ItemRows definition, OxDbObjectId* definitionId);
    /// A block reference that shows `shown` (any id) and holds `own`.
    OxDbObjectId addReferenceTo(OxDbObjectId shown, cases::ItemRows own);
    /// Writes "PE_URL" and the `count` rows of `entries` as the object's record.
    void writeRecord(OxDbObjectId id, const cases::ItemRow* entries, std::size_t count);
    void writeRecord(OxDbObjectId id, cases::ItemRows entries) { writeRecord(id, entries.begin(), entries.size()); }
    /// Whether the object's "PE_URL" entries are the `count` rows of `due`, and there at all
    /// exactly when `present`.
    bool expectRecord(OxDbObjectId id, const cases::ItemRow* due, std::size_t count, bool present, const char* what);
    bool expectRecord(OxDbObjectId id, cases::ItemRows due, bool present, const char* what) {
        return expectRecord(id, due.begin(), due.size(), present, what);
    }
    /// The object added with `id`, without opening it: for its statistics and test hooks.
    OxDbObject* objectOf(OxDbObjectId id) const;

    /// Opens `id` for read, reads it through the extension, closes it.
    Read read(OxDbObjectId id, bool oneOnly, bool ignoreBlockDef);
    Read readSet(const OxDbObjectId* ids, std::int32_t count, bool oneOnly, bool ignoreBlockDef);
    /// The count and the test of `id` (opened for read) or of a set. The test's answer starts as
    /// the opposite of what the count implies, so that an answer left unwritten shows.
    Summary summarize(OxDbObjectId id, bool ignoreBlockDef);
    Summary summarizeSet(const OxDbObjectId* ids, std::int32_t count, bool ignoreBlockDef);
    /// Opens `id` for write, stores `collection` through the extension, closes it.
    Orma::ErrorStatus store(OxDbObjectId id, OxDbHyperlinkCollection* collection);
    /// A new collection of the module's holding `links` (texts only), owned by the caller.
    OxDbHyperlinkCollection* collectionOf(cases::LinkRows links);

    OxDbDatabase& database() { return mDatabase; }
    OxDbEntityHyperlinkPE* extension() const { return mExtension; }

private:
    /// Writes the `count` rows of `record` (the whole list, application item first) as the
    /// object's data, the application registered first.
    void writeList(OxDbObjectId id, const cases::ItemRow* record, std::size_t count);

    static constexpr int kMostObjects = 16;
    OxDbEntityHyperlinkPE* mExtension;
    Checks& mChecks;
    OxDbDatabase mDatabase;
    OxDbObjectId mIds[kMostObjects];
    OxDbObject* mObjects[kMostObjects];
    int mCount = 0;
};

