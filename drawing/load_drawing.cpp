// Loading a drawing document into a new database as it streams by: the walk of its outline
// (document_walk.h) hands the document's parts to the rules of a drawing (drawing_rules.h),
// which make the database; both note their faults in LoadFaults (load_faults.h), which keeps
// the one to report. The loader reads on past a fault as far as a fault of a higher rank could
// still be found. Every value is checked for its type before it is used, so that no input can
// make the loader throw or crash; memory that runs out ends the load as kOutOfMemory.
#include <memory>
#include <new>
#include <string>

#include "document_walk.h"
#include "drawing/drawing_file.h"
#include "drawing_rules.h"
#include "json_outline.h"
#include "json_pieces.h"
#include "load_faults.h"
#include "whole_file.h"

namespace {

// Elements of an array go to the reader in batches of about this many bytes.
constexpr std::size_t kBatchBytes = std::size_t(256) << 10;

DrawingFileResult loadFrom(JsonOutline& outline, JsonPieceReader& reader, std::size_t batchBytes,
                           const std::string& source, std::unique_ptr<OxDbDatabase>& database) {
    LoadFaults faults(source);
    DrawingRules rules(faults);
    DocumentWalk walk(outline, reader, batchBytes, faults, rules);
    rules.startFirstPass();
    walk.walk();
    if (!faults.stopped() && !faults.duplicated() && rules.applicationsLate()) {
        // The objects were read before the applications they use were registered.
        if (!outline.rewind()) return DrawingFileResult{DrawingFileStatus::kCannotRead, source + ": " + outline.problem()};
        faults.clear();
        rules.startSecondPass();
        walk.walk();
    }
    if (faults.stopped() || faults.duplicated()) return faults.result(std::string());
    const std::string topLevel = rules.topLevelProblem();
    if (!topLevel.empty()) return faults.result(topLevel);
    rules.finish();
    DrawingFileResult result = faults.result(std::string());
    if (result.ok()) database = rules.takeDatabase();
    return result;
}

}  // namespace

LoadSettings::LoadSettings() : windowBytes(JsonOutline::kDefaultWindowBytes), batchBytes(kBatchBytes) {}

DrawingFileResult loadDrawingFrom(ByteSource& source, const std::string& sourceName,
                                  std::unique_ptr<OxDbDatabase>& database, const LoadSettings& settings) {
    database.reset();
    DrawingFileResult result;
    try {
        JsonOutline outline(source, settings.windowBytes);
        std::unique_ptr<JsonPieceReader> own;
        if (settings.reader == nullptr) own = makeJsonPieceReader();
        JsonPieceReader& reader = settings.reader != nullptr ? *settings.reader : *own;
        result = loadFrom(outline, reader, settings.batchBytes > 0 ? settings.batchBytes : 1, sourceName, database);
    } catch (const std::bad_alloc&) {
        database.reset();
        result.status = DrawingFileStatus::kOutOfMemory;
        result.message.clear();  // a message would need memory too
    }
    return result;
}

DrawingFileResult loadDrawingText(const std::string& text, const std::string& sourceName,
                                  std::unique_ptr<OxDbDatabase>& database) {
    TextSource source(text.data(), text.size());
    return loadDrawingFrom(source, sourceName, database);
}
