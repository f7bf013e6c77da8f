// `orma info FILE [--json]`: the drawing file loaded only, no module, and its objects counted
// per class, classes in the order they first appear. The document: {"objects", "erased",
// "registeredApplications", "classes": {CLASS: COUNT, ...}}.
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "command_options.h"
#include "commands/commands.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "drawing/opened_object.h"
#include "json_writer.h"
#include "plural.h"

namespace {

class InfoCommand : public Command {
public:
    InfoCommand()
        : Command("info",
                  "Load a drawing file only and count its objects per class") {}

    bool needsModule() const override { return false; }

    int run(const CommandContext&) override {
        std::unique_ptr<OxDbDatabase> db;
        if (!loadOrComplain(mFile, db)) return kExitUsage;
        // The objects of each class, classes in the order they first appear; a drawing has few
        // classes, and their names live as long as the classes.
        std::vector<std::pair<const char*, std::int32_t>> classes;
        std::int32_t erased = 0;
        for (std::int32_t i = 0; i < db->numObjects(); ++i) {
            const OpenedObject open(db->objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
            if (open.object() == nullptr) continue;
            const char* name = open.object()->isA()->name();
            auto entry = classes.begin();
            while (entry != classes.end() && std::strcmp(entry->first, name) != 0) ++entry;
            if (entry == classes.end()) classes.emplace_back(name, 1);
            else ++entry->second;
            if (open.object()->isErased()) ++erased;
        }
        if (mJson) {
            JsonWriter out(stdout);
            out.beginObject();
            out.key("objects").integer(db->numObjects());
            out.key("erased").integer(erased);
            out.key("registeredApplications").integer(db->numRegisteredApplications());
            out.key("classes").beginObject();
            for (const auto& entry : classes) out.key(entry.first).integer(entry.second);
            out.endObject();
            out.endObject().endDocument();
            return kExitSuccess;
        }
        std::printf("%s: %s (%d erased), %s\n", mFile.c_str(),
                    plural(static_cast<std::size_t>(db->numObjects()), "object", "objects").c_str(),
                    static_cast<int>(erased),
                    plural(static_cast<std::size_t>(db->numRegisteredApplications()), "registered application",
                           "registered applications")
                        .c_str());
        for (const auto& entry : classes) std::printf("  %-24s %d\n", entry.first, static_cast<int>(entry.second));
        return kExitSuccess;
    }

private:
    void addOptions(CLI::App& command) override {
        addDrawingFile(command, mFile);
        addJsonFlag(command, mJson);
    }

    std::string mFile;
    bool mJson = false;
};

}  // namespace

std::unique_ptr<Command> infoCommand() { return std::make_unique<InfoCommand>(); }
