// The drawings the benchmarks work on, built through the host's public API, and the hyperlink
// extension of the module the program loaded. A world owns its database; objects are closed
// when a builder returns.
// Threads: the benchmark's one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/database.h"
#include "host/runtime.h"
#include "module/hyperlink_pe.h"

/// How an entry of a stored hyperlink looks.
enum class EntryShape {
    kFull,      // name, description and sub-location
    kNameOnly,  // a name and nothing else
};

/// The texts of the i-th hyperlink of every drawing here: a document address, a sentence and
/// a view name, of the lengths such texts have.
struct LinkTexts {
    char name[64];
    char description[64];
    char subLocation[24];
};
LinkTexts linkTexts(std::int32_t i);

/// A new "PE_URL" list of `count` hyperlinks (the i-th names `first` + i), owned by the caller.
ResultBuffer* hyperlinkRecord(std::int32_t count, std::int32_t first, EntryShape shape);
/// The number of list items one entry of `shape` takes.
std::int32_t itemsPerEntry(EntryShape shape);

/// One database with one plain entity holding `count` hyperlinks of `shape`.
struct SingleObjectWorld {
    SingleObjectWorld(std::int32_t count, EntryShape shape);
    OxDbDatabase database;
    OxDbObjectId entity;
};

/// One database of `numEntities` entities, each holding one full hyperlink; every tenth is a
/// block reference whose block definition holds two. The definitions are few and shared, as in
/// a drawing, and `ids` lists the entities in the order they were added.
struct ObjectSetWorld {
    explicit ObjectSetWorld(std::int32_t numEntities);
    /// The hyperlinks a full read of the set gives.
    std::int64_t hyperlinksInSet() const { return expectedHyperlinks; }

    OxDbDatabase database;
    OxDbObjectIdArray ids;
    std::int64_t expectedHyperlinks = 0;
};

/// The world for `numEntities`, built on first use and kept until releaseObjectSetWorlds.
ObjectSetWorld& objectSetWorld(std::int32_t numEntities);
void releaseObjectSetWorlds();

/// The extension attached to the host's base object class by the loaded module; null when the
/// module is not loaded.
OxDbEntityHyperlinkPE* hyperlinkExtension();

/// What a caller does with a read: looks at every hyperlink's three texts and level. The
/// result only keeps the compiler from dropping the walk.
std::uint64_t walkCollection(const OxDbHyperlinkCollection* collection);
/// The same for a host list: every item's code and text.
std::uint64_t walkList(const ResultBuffer* list);
/// The number of hyperlinks `collection` holds (0 for null).
std::int32_t countOf(const OxDbHyperlinkCollection* collection);
