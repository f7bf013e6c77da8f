// `orma demo [--save FILE [--force] [--wait SECONDS]]`: the module at work on a built-in sample
// drawing, no file needed. It stores hyperlinks through setHyperlinkCollection, reads them back
// through the single-object and the object-set operations, and prints each object, its
// hyperlinks and the counts. With --save it then saves the sample drawing, waiting up to --wait
// seconds while another process saves that file; what it prints reaches standard output only
// once the drawing is saved. An empty name, or a file that exists without --force, is refused
// before anything runs. The exit status: 0, 1 when a store failed, 2 when the drawing cannot be
// made or saved (then nothing is printed on standard output).
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "command_options.h"
#include "commands/commands.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "drawing/drawing_edit.h"
#include "drawing/drawing_file.h"
#include "drawing/handle_text.h"
#include "text/message_text.h"
#include "drawing/opened_object.h"
#include "hyperlink_operations.h"
#include "hyperlink_table.h"
#include "module_messages.h"
#include "plural.h"
#include "status_text.h"

namespace {

// Two block definitions, a reference to each, two plain entities (one carrying another
// application's extended data, which the module must leave alone) and one object that is not
// an entity.
const char kSampleDrawing[] = R"({
  "drawing": 1,
  "registeredApplications": ["SITE_NOTES"],
  "objects": [
    {"handle": "1A", "class": "OxDbBlockTableRecord", "name": "DOOR"},
    {"handle": "1B", "class": "OxDbBlockTableRecord", "name": "WINDOW"},
    {"handle": "20", "class": "OxDbBlockReference", "block": "1A"},
    {"handle": "21", "class": "OxDbBlockReference", "block": "1B"},
    {"handle": "22", "class": "OxDbLine", "extendedData": [[1001, "SITE_NOTES"], [1000, "load-bearing"], [1070, 2]]},
    {"handle": "23", "class": "OxDbCircle"},
    {"handle": "24", "class": "OxDbDictionary"}
  ]
})";

// The object that is not an entity.
constexpr std::uint64_t kDictionaryHandle = 0x24;

struct Store {
    std::uint64_t handle;
    std::vector<HyperlinkTexts> links;
};

const std::vector<Store>& sampleStores() {
    static const std::vector<Store> stores = {
        {0x1A, {{"https://example.com/door.pdf", "Door datasheet", ""}}},
        {0x1B, {{"https://example.com/window.pdf", "Window datasheet", ""},
                {"https://example.com/plans.pdf", "", "page 4"}}},
        {0x21, {{"https://example.com/rooms/101", "Room 101", ""}}},
        {0x22, {{"https://example.com/walls.pdf", "", ""}}},
        {0x24, {{"https://example.com/index.html", "Drawing index", ""}}},
    };
    return stores;
}

// "OxDbBlockReference -> 1A DOOR", "OxDbLine", ...
std::string describe(OxDbObjectId id) {
    const OpenedObject open(id, OxDb::kForRead, /*openErased=*/true);
    if (open.object() == nullptr) return "(cannot be opened)";
    std::string text = open.object()->isA()->name();
    if (const OxDbBlockTableRecord* definition = open.as<OxDbBlockTableRecord>()) text += std::string(" ") + definition->name();
    if (const OxDbBlockReference* reference = open.as<OxDbBlockReference>()) {
        const OpenedObject block(reference->blockTableRecord(), OxDb::kForRead);
        if (block.object() != nullptr) text += " -> " + handleText(block.object()->handle());
        if (const OxDbBlockTableRecord* definition = block.as<OxDbBlockTableRecord>())
            text += std::string(" ") + definition->name();
    }
    return text;
}

std::string handleOf(OxDbObjectId id) {
    const OpenedObject open(id, OxDb::kForRead, /*openErased=*/true);
    return open.object() != nullptr ? handleText(open.object()->handle()) : "?";
}

// printf into `out`.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void say(std::string& out, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char buffer[512];
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length >= static_cast<int>(sizeof buffer)) {
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
        out += text;
    } else if (length > 0) {
        out.append(buffer, static_cast<std::size_t>(length));
    }
    va_end(again);
}

bool pathExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

std::string visible(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

class DemoCommand : public Command {
public:
    DemoCommand()
        : Command("demo",
                  "Show the module at work on a built-in sample drawing") {}

    int run(const CommandContext& context) override {
        mSave = mSaveOption->count() > 0;
        OxDbEntityHyperlinkPE& extension = *context.extension;
        const std::string& savePath = mSavePath;
        if (mSave && savePath.empty()) return usageError("--save needs a file name");
        if (mSave && !mForce && pathExists(savePath))
            return usageError(printablePath(savePath) + " exists; --force replaces it");
        std::unique_ptr<OxDbDatabase> db;
        const DrawingFileResult made = loadDrawingText(kSampleDrawing, "(the sample drawing)", db);
        if (made.status == DrawingFileStatus::kOutOfMemory) throw std::bad_alloc();
        if (!made.ok()) {
            std::fprintf(stderr, "orma: %s\n", made.message.c_str());
            return kExitUsage;
        }
        ModuleMessages printed(ModuleMessages::Mode::kCollect);
        // Printed once all is done, so that a save that fails leaves standard output empty.
        std::string out;
        say(out, "orma demo: the hyperlink module at work in the host\n");
        say(out, "module: %s\n\n", context.modulePath.c_str());

        int exitCode = kExitSuccess;
        say(out, "Stored with setHyperlinkCollection:\n");
        for (const Store& store : sampleStores()) {
            const OxDbObjectId id = db->objectIdForHandle(store.handle);
            const Orma::ErrorStatus status = storeHyperlinks(extension, id, store.links);
            if (status != Orma::eOk) exitCode = kExitUnsuccessful;
            say(out, "  %-3s %-32s %-13s %s\n", handleText(store.handle).c_str(), describe(id).c_str(),
                plural(store.links.size(), "hyperlink", "hyperlinks").c_str(), Orma::statusName(status));
        }

        say(out, "\nEach object read alone (single-object getHyperlinkCollection; level 1 = from its block definition):\n");
        std::vector<OxDbObjectId> entities;
        for (std::int32_t i = 0; i < db->numObjects(); ++i) {
            const OxDbObjectId id = db->objectIdAt(i);
            if (OpenedObject(id, OxDb::kForRead).as<OxDbEntity>() != nullptr) entities.push_back(id);
            std::vector<HyperlinkRow> rows;
            Selection one;
            one.singleObject = true;
            one.ids.push_back(id);
            const Orma::ErrorStatus status = readHyperlinks(extension, one, false, false, rows);
            say(out, "  %-3s %-32s %s%s\n", handleOf(id).c_str(),
                describe(id).c_str(),
                rows.empty() ? "no hyperlinks" : plural(rows.size(), "hyperlink:", "hyperlinks:").c_str(),
                status == Orma::eOk ? "" : ("  " + statusLine(status)).c_str());
            for (const HyperlinkRow& row : rows)
                say(out, "        level %d  %s\n", static_cast<int>(row.nestingLevel), row.displayString.c_str());
        }

        say(out, "\nThe %s as one set, in drawing order (object-set getHyperlinkCollection; +1 level per block\n"
            "definition read and per entity):\n",
            plural(entities.size(), "entity", "entities").c_str());
        Selection set;
        set.ids = entities;
        std::vector<HyperlinkRow> rows;
        const Orma::ErrorStatus setStatus = readHyperlinks(extension, set, false, false, rows);
        out += hyperlinkTable(rows, "  ");
        std::int32_t count = 0, countAlone = 0;
        bool has = false;
        countHyperlinks(extension, set, false, count);
        countHyperlinks(extension, set, true, countAlone);
        testHyperlinks(extension, set, false, has);
        say(out, "  %s (%s); getHyperlinkCount %d, %d with ignoreBlockDef; hasHyperlink %s\n",
            plural(rows.size(), "hyperlink", "hyperlinks").c_str(), Orma::statusName(setStatus),
            static_cast<int>(count), static_cast<int>(countAlone), has ? "true" : "false");

        const OxDbObjectId dictionary = db->objectIdForHandle(kDictionaryHandle);
        if (!dictionary.isNull() && !entities.empty()) {
            Selection withDictionary;
            withDictionary.ids = entities;
            withDictionary.ids.insert(withDictionary.ids.begin() + 1, dictionary);
            const std::size_t before = printed.texts().size();
            std::vector<HyperlinkRow> partial;
            const Orma::ErrorStatus status = readHyperlinks(extension, withDictionary, false, false, partial);
            std::string said;
            for (std::size_t i = before; i < printed.texts().size(); ++i) said += printed.texts()[i];
            say(out, "\nThe same set with the dictionary %s as its second id: %s, %s kept from the first\n"
                "(the module printed \"%s\")\n",
                handleText(kDictionaryHandle).c_str(), statusLine(status).c_str(),
                plural(partial.size(), "hyperlink", "hyperlinks").c_str(), visible(said).c_str());
        }

        if (mSave) {
            // What is printed is made before the save: once the drawing is saved, nothing may fail.
            const std::string file = printablePath(savePath);
            say(out, "\nSaved the sample drawing to %s (try: orma list %s)\n", file.c_str(), file.c_str());
            SaveOptions options;
            options.waitSeconds = mWaitSeconds;
            // Checked above for a message before anything runs, and here again by the save itself:
            // a file made in between is not replaced either.
            options.replaceExisting = mForce;
            const DrawingFileResult saved = saveDrawingFile(*db, savePath, options);
            if (!saved.ok()) return saveError(saved);
            noteSavedDrawing(savePath);
        }
        std::fputs(out.c_str(), stdout);
        return exitCode;
    }

private:
    void addOptions(CLI::App& command) override {
        mSaveOption = command.add_option("--save", mSavePath, "Also write the sample drawing to this file")->type_name("FILE");
        command.add_flag("--force", mForce, "Replace the file --save names when it exists");
        addWaitOption(command, mWaitSeconds);
    }

    CLI::Option* mSaveOption = nullptr;
    bool mSave = false;        // --save was given
    std::string mSavePath;     // where the sample drawing goes
    bool mForce = false;       // an existing file is replaced
    double mWaitSeconds = kDefaultWaitSeconds;
};

}  // namespace

std::unique_ptr<Command> demoCommand() { return std::make_unique<DemoCommand>(); }
