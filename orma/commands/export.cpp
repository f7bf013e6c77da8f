// `orma export FILE [--csv]`: every own hyperlink of every object that is not erased, in file
// order and index order, as records (link_records.h): CSV (RFC 4180, with a header line) or a
// JSON array of records, one a line so that it reads and diffs well. Records go out as they are
// read, so that the export of a large drawing is never held whole. Nothing is printed when the
// read of an object fails (exit 1). Over a project (project_run.h) the CSV has a "file" column
// first, under one header, and the JSON is one line per drawing, {"file", "records": [...]}.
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
#include "plural.h"
#include "progress.h"
#include "project_run.h"

namespace {

class ExportCommand : public Command {
public:
    ExportCommand()
        : Command("export",
                  "Write every hyperlink of every object as JSON records, or as CSV with --csv") {}

    int run(const CommandContext& context) override {
        ProjectShape shape;
        shape.command = "export";
        shape.json = !mCsv;
        if (mCsv) {
            std::vector<std::string> header = {"file"};
            header.insert(header.end(), std::begin(kRecordFields), std::end(kRecordFields));
            shape.before = csvRecord(header);
        }
        shape.figures = [](const ProjectTotals& totals) {
            return plural(static_cast<std::size_t>(totals.sum.hyperlinks), "hyperlink", "hyperlinks") + " of " +
                   plural(static_cast<std::size_t>(totals.sum.objects), "object", "objects") + " exported";
        };
        return runOverDrawings(mProject, shape, [&](const DrawingPart& part) { return exportDrawing(context, part); });
    }

private:
    int exportDrawing(const CommandContext& context, const DrawingPart& part) {
        mPart = &part;
        const std::string& file = part.file;
        std::unique_ptr<OxDbDatabase> db;
        if (!loadOrComplain(file, db)) return kExitUsage;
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
                         printablePath(file).c_str(), handleText(failed).c_str(), Orma::statusName(status),
                         static_cast<int>(status));
            return kExitUnsuccessful;
        };
        if (status != Orma::eOk) return refuse();
        status = mCsv ? writeCsv(extension, *db, failed) : writeJson(extension, *db, failed);
        DrawingFigures figures;
        figures.objects = mObjects;
        figures.hyperlinks = mRecords;
        reportFigures(figures);
        // Only memory that runs out fails a read the first pass made: what was written stays.
        return status == Orma::eOk ? kExitSuccess : refuse();
    }

    void addOptions(CLI::App& command) override {
        addProjectOptions(command, mProject);
        CLI::Option* csv = command.add_flag(
            "--csv", mCsv, "CSV (RFC 4180) with the header handle,index,name,description,subLocation");
        command.get_option("--json-lines")->excludes(csv);
    }

    Orma::ErrorStatus writeCsv(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, std::uint64_t& failed) {
#if defined(_WIN32)
        // The records end in CRLF as written; text mode would add a second carriage return.
        std::fflush(stdout);
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        // In a project the header, with its "file" column, is the project's, printed once.
        const bool inProject = mPart->inProject;
        std::string record;
        if (!inProject) {
            record = csvRecord(std::vector<std::string>(std::begin(kRecordFields), std::end(kRecordFields)));
            std::fwrite(record.data(), 1, record.size(), stdout);
        }
        return eachObjectsHyperlinks(
            extension, db, nullptr, failed, [&](const OxDbObject& object, std::vector<HyperlinkTexts>& links) {
                if (!links.empty()) ++mObjects;
                for (std::size_t at = 0; at < links.size(); ++at) {
                    const HyperlinkTexts& link = links[at];
                    std::vector<std::string> fields = {handleText(object.handle()), std::to_string(at), link.name,
                                                       link.description, link.subLocation};
                    if (inProject) fields.insert(fields.begin(), mPart->file);
                    record = csvRecord(fields);
                    std::fwrite(record.data(), 1, record.size(), stdout);
                    ++mRecords;
                }
            });
    }

    Orma::ErrorStatus writeJson(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, std::uint64_t& failed) {
        static const JsonKey kKeys[] = {JsonKey(kRecordFields[0]), JsonKey(kRecordFields[1]), JsonKey(kRecordFields[2]),
                                        JsonKey(kRecordFields[3]), JsonKey(kRecordFields[4])};
        // A project's line: {"file", "records": [...]}, on one line.
        JsonWriter out(stdout);
        if (mPart->jsonLine) {
            out.beginObject();
            out.key("file").text(mPart->file);
            out.key("records").beginArray();
        } else {
            out.beginArray(JsonWriter::Lines::kElementEach);
        }
        const Orma::ErrorStatus status = eachObjectsHyperlinks(
            extension, db, nullptr, failed, [&](const OxDbObject& object, std::vector<HyperlinkTexts>& links) {
                if (!links.empty()) ++mObjects;
                mRecords += static_cast<std::int64_t>(links.size());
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
        out.endArray();
        if (mPart->jsonLine) out.endObject();
        out.endDocument();
        return status;
    }

    ProjectOptions mProject;
    bool mCsv = false;
    const DrawingPart* mPart = nullptr;  // the drawing being exported
    std::int64_t mObjects = 0;           // objects with hyperlinks written
    std::int64_t mRecords = 0;
};

}  // namespace

std::unique_ptr<Command> exportCommand() { return std::make_unique<ExportCommand>(); }
