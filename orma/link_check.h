// The check of a drawing's hyperlinks that `orma check` prints and `orma report` shows: each
// selected object is read on its own with the module's single-object read (its own hyperlinks
// at level 0, those of the block definition a reference shows at level 1), every hyperlink is
// attributed to the object that holds it and its target checked, and the objects whose read
// the module could not complete are kept with their status. Reads only; nothing is written.
// Threads: the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hyperlink_operations.h"
#include "link_target.h"
#include "progress.h"

/// One hyperlink as its read gave it, where it lives, and what its target is.
struct CheckedLink {
    HyperlinkRow row;
    TargetCheck target;
};

/// A selected object whose read did not complete: it cannot be opened, or it is a block
/// reference whose definition cannot be. The hyperlinks the read gave before are checked all
/// the same.
struct UnreadObject {
    std::uint64_t handle = 0;
    std::string objectClass;  // empty when the object cannot be opened at all, erased or not
    Orma::ErrorStatus status = Orma::eOk;
};

struct LinkCheck {
    /// In the order of the selection, and each object's in the order of its read.
    std::vector<CheckedLink> links;
    /// In the order of the selection.
    std::vector<UnreadObject> unread;
    std::size_t broken = 0;      // links whose target is broken
    std::size_t notChecked = 0;  // links whose target cannot be checked here

    /// eOk when every object was read, else the status of the first that was not.
    Orma::ErrorStatus status() const { return unread.empty() ? Orma::eOk : unread.front().status; }
    /// Nothing broken and every object read.
    bool clean() const { return broken == 0 && unread.empty(); }
};

/// Reads the objects of `db` with the `handles` one by one, in order, and checks the target of
/// every hyperlink the reads give, telling `progress` (when not null) how many are done. A
/// handle that names no object is read as the null id (the read fails with the host's status).
/// What the module prints goes where the caller's ModuleMessages sends it.
LinkCheck checkLinks(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, const std::vector<std::uint64_t>& handles,
                     TargetChecker& checker, Progress* progress = nullptr);

/// The handles a check reads: those of `texts` in the order given (a handle given twice is read
/// twice), or, when there are none, those of every entity of `db` that is not erased, in file
/// order. False, with a message for usageError(), for a text that names no object of `db`,
/// loaded from `file`.
bool selectedHandles(const OxDbDatabase& db, const std::string& file, const std::vector<std::string>& texts,
                     std::vector<std::uint64_t>& handles, std::string& message);

/// "28 hyperlinks checked: 11 broken, 4 not checked here; the read of 1 object did not
/// complete" (each part after the first only when it is not zero).
std::string checkSummary(const LinkCheck& check);

/// The folder relative paths are checked against: `base` made absolute, or, when it is empty,
/// the folder of the drawing `file`. False, with a message for usageError(), when `base` is
/// given and is not a folder.
bool baseFolderFor(const std::string& file, const std::string& base, std::string& folder, std::string& message);
