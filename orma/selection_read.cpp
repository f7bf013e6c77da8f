/*
 * Runs a command that reads the hyperlinks of chosen objects, in one drawing or in each drawing of
 * a project. Both ways end in readDrawing(): run() calls it directly with a part made from the
 * options, or hands it to runOverDrawings(). It loads the drawing, resolves the selection, calls
 * read() and then prints. The output calls and hyperlinksFound() are not passed what was read, so
 * read() has to come before them.
 */
#include "selection_read.h"

#include <cstdio>
#include <memory>

#include "command_options.h"
#include "document_fields.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "json_writer.h"
#include "module_messages.h"
#include "plural.h"
#include "progress.h"
#include "selection.h"
#include "status_text.h"

void SelectionRead::addOptions(CLI::App& command) {
    if (mOverProjects) {
        addProjectOptions(command, mProject);
        // No excludes() is possible here, because this form has no handles option; readDrawing()
        // tests for the clash once a part brings its handles.
        command.add_option("--object", mObject, "Read this one object with the single-object form")
            ->type_name("HANDLE");
    } else {
        addDrawingFile(command, mFile);
        CLI::Option* handles = command.add_option(
            "handles", mHandles, "Handles of the objects to read, in order (default: every entity that is not erased)")
            ->type_name("HANDLE");
        command.add_option("--object", mObject, "Read this one object with the single-object form")
            ->type_name("HANDLE")
            ->excludes(handles);
    }
    addOwnOptions(command);
    command.add_flag("--ignore-block-def", mIgnoreBlockDef,
                      "Do not follow block references into their block definitions");
    addJsonFlag(command, mJson);
}

int SelectionRead::run(const CommandContext& context) {
    // The lambda holds `context` and this object by reference, so it must not be kept beyond this
    // call.
    const auto work = [&](const DrawingPart& part) { return readDrawing(context, part); };
    if (!mOverProjects) {
        DrawingPart part;
        part.file = mFile;
        part.handles = mHandles;
        return work(part);
    }
    ProjectShape shape;
    shape.command = name();
    shape.takesHandles = true;
    shape.json = mJson;
    shape.figures = [](const ProjectTotals& totals) {
        return plural(static_cast<std::size_t>(totals.sum.objects), "object", "objects") + " read, " +
               plural(static_cast<std::size_t>(totals.sum.hyperlinks), "hyperlink", "hyperlinks");
    };
    return runOverDrawings(mProject, shape, work);
}

int SelectionRead::readDrawing(const CommandContext& context, const DrawingPart& part) {
    const std::string& file = part.file;
    if (!mObject.empty() && !part.handles.empty()) {
        // As the command line says it of a command of one drawing (has).
        return usageError(std::string(name()) + ": handles and --object cannot be given together");
    }
    std::unique_ptr<OxDbDatabase> db;
    if (!loadOrComplain(file, db)) return kExitUsage;

    Selection selection;
    std::string message;
    std::string selected;
    if (!mObject.empty()) {
        selection.singleObject = true;
        // Makes the one slot that resolveHandle() fills in.
        selection.ids.resize(1);
        if (!resolveHandle(*db, file, mObject, selection.ids[0], message)) return usageError(message);
        selected = "object " + mObject;
    } else {
        if (!selectObjects(*db, file, part.handles, selection.ids, message)) return usageError(message);
        selected = plural(selection.ids.size(), "object", "objects");
    }

    // JSON is written when the user asked for it or when the part itself calls for a JSON line.
    const bool json = mJson || part.jsonLine;
    Orma::ErrorStatus status;
    std::vector<std::string> messages;
    {
        // The messages go out after the progress line is gone (declared first, they end last).
        ModuleMessages printed(ModuleMessages::forCommand(json, Progress::wouldShow(selection.ids.size(), json)));
        const Progress progress(name(), selection.ids.size(), json);
        status = read(*context.extension, selection, mIgnoreBlockDef);
        // Copied to the outer vector because `printed` ends with this block, while the JSON below
        // still needs the texts.
        messages = printed.texts();
    }

    if (json) {
        JsonWriter out(stdout);
        out.beginObject();
        if (part.jsonLine) out.key("file").text(file);
        writeStatusFields(out, status);
        writeMembers(out);
        writeMessages(out, messages);
        out.endObject().endDocument();
    } else {
        printLines(selected, part);
        // A status other than eOk does not hold back the lines above; it follows them as a line of
        // its own.
        if (status != Orma::eOk) std::printf("%s\n", projectLine(part, statusLine(status)).c_str());
    }
    DrawingFigures figures;
    // Counts the ids selected, not distinct objects: one handle given twice counts as 2. The
    // figures are reported whatever the status, but not after the early returns for usage or
    // loading errors.
    figures.objects = static_cast<std::int64_t>(selection.ids.size());
    figures.hyperlinks = hyperlinksFound();
    reportFigures(figures);
    return exitCodeOf(status);
}
