#include "link_check.h"

#include <filesystem>
#include <system_error>

#include "command_support.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"

namespace fs = std::filesystem;

LinkCheck checkLinks(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, const std::vector<std::uint64_t>& handles,
                     TargetChecker& checker, Progress* progress) {
    LinkCheck check;
    Selection one;
    one.singleObject = true;
    one.ids.resize(1);
    std::vector<HyperlinkRow> rows;
    for (std::size_t done = 0; done < handles.size(); ++done) {
        if (progress != nullptr) progress->advance(done);
        const std::uint64_t handle = handles[done];
        one.ids[0] = db.objectIdForHandle(handle);
        const Orma::ErrorStatus status = readHyperlinks(extension, one, false, false, rows);
        if (status != Orma::eOk) {
            UnreadObject unread;
            unread.handle = handle;
            const OpenedObject open(one.ids[0], OxDb::kForRead, /*openErased=*/true);
            if (open.object() != nullptr) unread.objectClass = open.object()->isA()->name();
            unread.status = status;
            check.unread.push_back(std::move(unread));
        }
        for (HyperlinkRow& row : rows) {
            TargetCheck target = checker.check(row.name);
            CheckedLink link{std::move(row), std::move(target)};
            if (link.target.verdict == TargetVerdict::kBroken) ++check.broken;
            if (link.target.verdict == TargetVerdict::kNotChecked) ++check.notChecked;
            check.links.push_back(std::move(link));
        }
    }
    return check;
}

bool selectedHandles(const OxDbDatabase& db, const std::string& file, const std::vector<std::string>& texts,
                     std::vector<std::uint64_t>& handles, std::string& message) {
    handles.clear();
    for (const std::string& text : texts) {
        OxDbObjectId id;
        std::uint64_t handle = 0;
        if (!resolveHandle(db, file, text, id, message) || !parseHandle(text, handle)) return false;
        handles.push_back(handle);
    }
    if (texts.empty()) {
        for (const OxDbObjectId id : liveEntities(db)) {
            const OpenedObject open(id, OxDb::kForRead);
            if (open.object() != nullptr) handles.push_back(open.object()->handle());
        }
    }
    return true;
}

bool baseFolderFor(const std::string& file, const std::string& base, std::string& folder, std::string& message) {
    std::error_code error;
    if (base.empty()) {
        folder = fs::absolute(fs::path(file), error).lexically_normal().parent_path().string();
        return true;
    }
    if (!fs::is_directory(base, error)) {
        message = "--base " + base + ": " + (error ? error.message() : std::string("not a folder"));
        return false;
    }
    folder = fs::absolute(fs::path(base), error).lexically_normal().string();
    // "plans/" comes back with its slash; a path found from it should not have two.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return true;
}
