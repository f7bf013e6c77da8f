// `orma export FILE [--csv]`: every own hyperlink of every object that is not erased, in file
// order and index order, as records (link_records.h): CSV (RFC 4180, with a header line) or a
// JSON array of records, one a line so that it reads and diffs well. Records go out as they are
// read, so that the export of a large drawing is never held whole. Nothing is printed when the
// read of an object fails (exit 1).
#include <cstdio>
#include <memory>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "command_options.h"
#include "commands/commands.h"
#include "csv.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "drawing/handle_text.h"
#include "text/message_text.h"
#include "hyperlink_operations.h"
#include "json_writer.h"
#include "link_records.h"
#include "progress.h"

namespace {

class ExportCommand : public Command {
public:
    ExportCommand()
        : Command("export",
                  "Write every hyperlink of every object as JSON records, or as CSV with --csv") {}

    int run(const CommandContext& context) override {
        std::unique_ptr<OxDbDatabase> db;
        if (!loadOrComplain(mFile, db)) return kExitUsage;
        OxDbEntityHyperlinkPE& extension = *context.extension;

        // Every object is read twice: first to know that every read succeeds, since a part of the
        // hyperlinks is no export and nothing may be printed then; then to write its records as
        // they come.
        std::uint64_t failed = 0;
        Orma::ErrorStatus status;
        {
            Progress progress("export", static_cast<std::size_t>(db->numObjects()), false);
            status = eachObjectsHyperlinks(extension, *db, &progress, failed,
                                           [](const OxDbObject&, std::vector<HyperlinkTexts>&) {});
        }
        const auto refuse = [&] {
            std::fprintf(stderr, "orma: %s: object %s: the read of its hyperlinks gave %s (%d); nothing exported\n",
                         printablePath(mFile).c_str(), handleText(failed).c_str(), Orma::statusName(status),
                         static_cast<int>(status));
            return kExitUnsuccessful;
        };
        if (status != Orma::eOk) return refuse();
        status = mCsv ? writeCsv(extension, *db, failed) : writeJson(extension, *db, failed);
        // Only memory that runs out fails a read the first pass made: what was written stays.
        return status == Orma::eOk ? kExitSuccess : refuse();
    }

private:
    void addOptions(CLI::App& command) override {
        addDrawingFile(command, mFile);
        command.add_flag("--csv", mCsv, "CSV (RFC 4180) with the header handle,index,name,description,subLocation");
    }

    Orma::ErrorStatus writeCsv(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, std::uint64_t& failed) {
#if defined(_WIN32)
        // The records end in CRLF as written; text mode would add a second carriage return.
        std::fflush(stdout);
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        std::string record = csvRecord(std::vector<std::string>(std::begin(kRecordFields), std::end(kRecordFields)));
        std::fwrite(record.data(), 1, record.size(), stdout);
        return eachObjectsHyperlinks(
            extension, db, nullptr, failed, [&](const OxDbObject& object, std::vector<HyperlinkTexts>& links) {
                for (std::size_t at = 0; at < links.size(); ++at) {
                    const HyperlinkTexts& link = links[at];
                    record = csvRecord(
                        {handleText(object.handle()), std::to_string(at), link.name, link.description, link.subLocation});
                    std::fwrite(record.data(), 1, record.size(), stdout);
                }
            });
    }

    Orma::ErrorStatus writeJson(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, std::uint64_t& failed) {
        static const JsonKey kKeys[] = {JsonKey(kRecordFields[0]), JsonKey(kRecordFields[1]), JsonKey(kRecordFields[2]),
                                        JsonKey(kRecordFields[3]), JsonKey(kRecordFields[4])};
        JsonWriter out(stdout);
        out.beginArray(JsonWriter::Lines::kElementEach);
        const Orma::ErrorStatus status = eachObjectsHyperlinks(
            extension, db, nullptr, failed, [&](const OxDbObject& object, std::vector<HyperlinkTexts>& links) {
                const std::string handle = handleText(object.handle());
                for (std::size_t at = 0; at < links.size(); ++at) {
                    const HyperlinkTexts& link = links[at];
                    out.beginObject();
                    out.key(kKeys[0]).text(handle);
                    out.key(kKeys[1]).integer(static_cast<std::int64_t>(at));
                    out.key(kKeys[2]).text(link.name);
                    out.key(kKeys[3]).text(link.description);
                    out.key(kKeys[4]).text(link.subLocation);
                    out.endObject();
                }
            });
        out.endArray().endDocument();
        return status;
    }

    std::string mFile;
    bool mCsv = false;
};

}  // namespace

std::unique_ptr<Command> exportCommand() { return std::make_unique<ExportCommand>(); }
