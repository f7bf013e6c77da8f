// Fuzz target: the drawing-file loader. Any bytes give either a drawing or a clear error: a
// database and no message, or no database and one message that names the file. A drawing that
// loads is written out, and that text loads again and writes out the same. Where the build
// reads with simdjson, the nlohmann-json reader through a small window gives the same answer.
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/drawing_file.h"
#include "drawing_testing/load_ways.h"
#include "fuzz_support.h"

namespace {

constexpr const char* kSourceName = "fuzzed.json";

void expectClearAnswer(const DrawingFileResult& result, const std::unique_ptr<OxDbDatabase>& database,
                       const char* what) {
    if (result.ok()) {
        FUZZ_CHECK(database != nullptr, std::string(what) + ": a success without a drawing");
        FUZZ_CHECK(result.message.empty(), std::string(what) + ": a success with a message");
        return;
    }
    FUZZ_CHECK(database == nullptr, std::string(what) + ": a failure that kept a drawing");
    const std::string prefix = std::string(kSourceName) + ": ";
    FUZZ_CHECK(result.message.compare(0, prefix.size(), prefix) == 0 &&
                   result.message.size() > prefix.size(),
               std::string(what) + ": the message does not name the file: " + result.message);
    FUZZ_CHECK(result.message.find('\n') == std::string::npos,
               std::string(what) + ": the message is more than one line: " + result.message);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<OxDbDatabase> database;
    const DrawingFileResult loaded = loadDrawingText(text, kSourceName, database);
    expectClearAnswer(loaded, database, "load");
#if defined(ORMA_DRAWING_TWO_READERS)
    {
        LoadWay small;
        small.windowBytes = 7;
        small.batchBytes = 1;
        small.nlohmannReader = true;
        std::unique_ptr<OxDbDatabase> other;
        const DrawingFileResult otherLoaded = loadDrawingTextWay(text, kSourceName, other, small);
        FUZZ_CHECK(otherLoaded.status == loaded.status && otherLoaded.message == loaded.message,
                   "the readers disagree: \"" + loaded.message + "\" against \"" + otherLoaded.message + "\"");
    }
#endif
    if (!loaded.ok()) return 0;

    std::string saved;
    const DrawingFileResult written = drawingToText(*database, kSourceName, saved);
    FUZZ_CHECK(written.ok(), "a loaded drawing cannot be written out: " + written.message);

    std::unique_ptr<OxDbDatabase> again;
    const DrawingFileResult reloaded = loadDrawingText(saved, kSourceName, again);
    expectClearAnswer(reloaded, again, "reload");
    FUZZ_CHECK(reloaded.ok(), "what was written out does not load: " + reloaded.message);

    std::string savedAgain;
    FUZZ_CHECK(drawingToText(*again, kSourceName, savedAgain).ok(), "the reloaded drawing");
    FUZZ_CHECK(savedAgain == saved, "a drawing written out, loaded and written out again changed");
    return 0;
}
