#include "drawing_testing/load_ways.h"

#include "json_outline.h"
#include "json_pieces.h"
#include "whole_file.h"

LoadWay::LoadWay() : windowBytes(LoadSettings().windowBytes), batchBytes(LoadSettings().batchBytes), nlohmannReader(false) {}

DrawingFileResult loadDrawingTextWay(const std::string& text, const std::string& sourceName,
                                     std::unique_ptr<OxDbDatabase>& database, const LoadWay& way) {
    const std::unique_ptr<JsonPieceReader> reader = way.nlohmannReader ? makeNlohmannPieceReader() : makeJsonPieceReader();
    LoadSettings settings;
    settings.windowBytes = way.windowBytes;
    settings.batchBytes = way.batchBytes;
    settings.reader = reader.get();
    TextSource source(text.data(), text.size());
    return loadDrawingFrom(source, sourceName, database, settings);
}
