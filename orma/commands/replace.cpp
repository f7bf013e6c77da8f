// `orma replace FILE --from TEXT --to TEXT [--prefix | --regex] [--field F] [--dry-run] [--json]`:
// one field of every own hyperlink of every object of a drawing changed by one rule
// (text_rule.h), stored object by object and saved once at the end, all or nothing
// (batch_edit.h). The field is name (the default), description, sub-location or all three.
// Objects of every kind take part (entities, block definitions, others); erased objects do not.
// A run that would leave a hyperlink without any text (it would not be stored), or push an
// object's extended data past the host's limit, is refused whole, naming the object: nothing is
// written. Exit 0 when some hyperlink matched (also with --dry-run), 1 when none did or a store
// failed (nothing written), 2 for usage and file errors.
// The document: {"status", "statusName", "stored", "saved", "file", "dryRun", "matched",
// "changed", "objects", "failedObject" (the handle of the object whose read or store failed, or
// null), "changes": [{"handle", "index", "field", "old", "new"}], "messages"}.
#include <memory>
#include <string>
#include <vector>

#include "batch_edit.h"
#include "command_options.h"
#include "document_fields.h"
#include "commands/commands.h"
#include "exit_status.h"
#include "drawing/handle_text.h"
#include "text/message_text.h"
#include "drawing/opened_object.h"
#include "json_writer.h"
#include "plural.h"
#include "progress.h"
#include "project_run.h"
#include "table.h"
#include "terminal_text.h"
#include "text_rule.h"

namespace {

struct FieldOfLink {
    const char* name;  // as changes name it
    const char* (OxDbHyperlink::*text)() const;
    void (OxDbHyperlink::*setText)(const char* text);
};

const FieldOfLink kFields[] = {
    {"name", &OxDbHyperlink::name, &OxDbHyperlink::setName},
    {"description", &OxDbHyperlink::description, &OxDbHyperlink::setDescription},
    {"subLocation", &OxDbHyperlink::subLocation, &OxDbHyperlink::setSubLocation},
};

// The fields the command's --field chooses; false for a value it does not know.
bool chosenFields(const std::string& field, std::vector<FieldOfLink>& fields) {
    if (field == "all") {
        fields.assign(std::begin(kFields), std::end(kFields));
        return true;
    }
    for (const FieldOfLink& f : kFields)
        if (field == (std::string(f.name) == "subLocation" ? "sub-location" : f.name)) {
            fields.push_back(f);
            return true;
        }
    return false;
}

// One field of one own hyperlink changed: its object, its index, "name", "description" or
// "subLocation", the text before and after.
struct FieldChange {
    std::uint64_t handle = 0;
    std::int32_t index = 0;
    const char* field = "";
    std::string before;
    std::string after;
};

// What the rule makes of the drawing's hyperlinks. With --json the changes are written as
// they are found, into the pieces of the document's "changes"; else they are kept for the table.
struct Plan {
    explicit Plan(bool json) : changesJson(json ? new JsonWriter(changesPieces) : nullptr) {
        if (changesJson) changesJson->beginArray();
    }
    /// Forgets every change, as a plan that has found none.
    void clear() {
        const bool json = changesJson != nullptr;
        changesJson.reset();
        changesPieces = JsonPieces();
        changes.clear();
        matched = changed = 0;
        changedObjects = 0;
        refusal.clear();
        if (json) {
            changesJson.reset(new JsonWriter(changesPieces));
            changesJson->beginArray();
        }
    }
    /// Ends what the plan writes; the pieces are the document's "changes" from then on.
    void end() {
        if (!changesJson) return;
        changesJson->endArray();
        changesJson->flush();
    }
    void add(std::uint64_t handle, std::int32_t index, const char* field, const char* before, const std::string& after) {
        if (!changesJson) {
            changes.push_back(FieldChange{handle, index, field, before, after});
            return;
        }
        static const JsonKey kHandle("handle"), kIndex("index"), kField("field"), kOld("old"), kNew("new");
        char digits[kHandleDigits];
        JsonWriter& out = *changesJson;
        out.beginObject();
        out.key(kHandle).text(digits, handleDigits(handle, digits));
        out.key(kIndex).integer(index);
        out.key(kField).text(field);
        out.key(kOld).text(before);
        out.key(kNew).text(after);
        out.endObject();
    }

    std::int32_t matched = 0;         // hyperlinks with a field the rule matched
    std::int32_t changed = 0;         // of those, hyperlinks that a replacement changed
    std::size_t changedObjects = 0;   // objects with a changed hyperlink
    std::vector<FieldChange> changes; // without --json
    JsonPieces changesPieces;         // with --json
    std::unique_ptr<JsonWriter> changesJson;
    std::string refusal;              // why the run cannot be made, when it cannot
};

// Applies the rule to every chosen field of every hyperlink of `links`, the own hyperlinks of
// the object `handle`, changing them in place; whether any changed.
bool planChanges(const TextRule& rule, const std::vector<FieldOfLink>& fields, std::uint64_t handle,
                 OxDbHyperlinkCollection& links, Plan& plan) {
    bool objectChanged = false;
    std::string result;
    for (std::int32_t index = 0; index < links.count(); ++index) {
        OxDbHyperlink& link = *links.item(index);
        bool matched = false, changed = false;
        for (const FieldOfLink& field : fields) {
            const char* const text = (link.*field.text)();
            if (!rule.apply(text, result)) continue;
            matched = true;
            if (result == text) continue;
            changed = true;
            plan.add(handle, index, field.name, text, result);
            (link.*field.setText)(result.c_str());
            // A text the module could not copy for want of memory is left as it was.
            if (result != (link.*field.text)()) throw std::bad_alloc();
        }
        if (matched) ++plan.matched;
        if (!changed) continue;
        ++plan.changed;
        objectChanged = true;
        if (*link.name() == '\0' && *link.description() == '\0' && *link.subLocation() == '\0' && plan.refusal.empty())
            plan.refusal = "the run would leave hyperlink " + std::to_string(index) + " of object " + handleText(handle) +
                           " without any text, and a hyperlink without text is not stored (orma remove "
                           "takes a hyperlink away)";
    }
    return objectChanged;
}

// Reads the own hyperlinks of every object of `db` that is not erased, in file order, plans the
// changes of each, and stores each object it changes as soon as it has read it, as long as no
// store has failed and nothing refuses the run (the plan is made whole all the same, so that
// what a refusal or a failure says does not depend on where the stores stopped). eOk, or the
// status of the first read that fails, with that object's handle in `failedHandle`: nothing is
// read after it.
Orma::ErrorStatus readPlanAndStore(OxDbEntityHyperlinkPE& extension, BatchEdit& edit, const TextRule& rule,
                                   const std::vector<FieldOfLink>& fields, Progress& progress, Plan& plan,
                                   std::uint64_t& failedHandle) {
    const OxDbDatabase& db = edit.database();
    for (std::int32_t i = 0; i < db.numObjects(); ++i) {
        progress.advance(static_cast<std::size_t>(i));
        OwnedCollection links;
        std::uint64_t handle = 0;
        OxDbObjectId id;
        {
            const OpenedObject open(db.objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
            if (open.object() == nullptr || open.object()->isErased()) continue;
            handle = open.object()->handle();
            id = open.object()->objectId();
            const Orma::ErrorStatus status = readOwnCollection(extension, open.object(), links);
            if (status != Orma::eOk) {
                failedHandle = handle;
                return status;
            }
        }
        if (!links || links->count() == 0 || !planChanges(rule, fields, handle, *links, plan)) continue;
        ++plan.changedObjects;
        if (!plan.refusal.empty() || !edit.storedAll()) continue;
        const OpenedObject open(id, OxDb::kForWrite);
        edit.store(open, handle, *links);
    }
    return Orma::eOk;
}

// The table of field changes: handle, index, field, old, new.
std::string fieldChangesTable(const std::vector<FieldChange>& changes, const std::string& drawing) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(changes.size());
    for (const FieldChange& change : changes)
        cells.push_back({handleText(change.handle), std::to_string(change.index),
                         std::string(change.field) == "subLocation" ? "sub-location" : change.field, change.before,
                         change.after});
    return tableText({"handle", "index", "field", "old", "new"}, cells, "", drawing);
}

class ReplaceCommand : public Command {
public:
    ReplaceCommand()
        : Command("replace",
                  "Change a field of every hyperlink of a drawing that matches, and save the drawing once") {}

    int run(const CommandContext& context) override {
        // The rule is the same for every drawing: a bad one is refused before any is read.
        std::vector<FieldOfLink> fields;
        if (!chosenFields(mField, fields))
            return usageError("--field " + printable(mField) + ": the field is name, description, sub-location or all");
        TextRule rule;
        std::string error;
        const MatchMode mode = mRegex ? MatchMode::kRegex : mPrefix ? MatchMode::kPrefix : MatchMode::kWhole;
        if (!rule.set(mode, mFrom, mTo, error)) return usageError(error);

        ProjectShape shape;
        shape.command = "replace";
        shape.json = mJson;
        shape.figures = [this](const ProjectTotals& totals) { return projectSummary(totals); };
        // A drawing failed when it could not be read, stored or saved: a refused store ends with
        // 1 as a run without a match does, but with a match.
        shape.failed = [](int exitCode, const DrawingFigures& figures) {
            return exitCode == kExitUsage || (exitCode == kExitUnsuccessful && figures.matched > 0);
        };
        shape.exitCode = [](const ProjectTotals& totals) {
            if (!totals.failed.empty()) return static_cast<int>(kExitUsage);
            return static_cast<int>(totals.sum.matched > 0 ? kExitSuccess : kExitUnsuccessful);
        };
        return runOverDrawings(mProject, shape, [&](const DrawingPart& part) {
            return replaceInDrawing(context, part, rule, fields);
        });
    }

private:
    int replaceInDrawing(const CommandContext& context, const DrawingPart& part, const TextRule& rule,
                         const std::vector<FieldOfLink>& fields) {
        // The drawing's name lives until orma ends, as a save notes it (EditSession::begin()).
        mFile = part.file;
        mPart = &part;
        const bool json = mJson || part.jsonLine;
        BatchEdit edit(*context.extension, mFile, mWaitSeconds, mDryRun, json);
        if (part.jsonLine) edit.writeFileFirst();
        if (part.inProject) edit.startLinesWith(projectLine(part, ""));
        if (!edit.begin()) return kExitUsage;
        const OxDbDatabase& db = edit.database();
        const std::size_t total = static_cast<std::size_t>(db.numObjects());
        edit.keepMessages(total);
        Plan plan(json);
        std::uint64_t failedRead = 0;
        Orma::ErrorStatus status;
        {
            Progress progress("replace: reading", total, json);
            status = readPlanAndStore(*context.extension, edit, rule, fields, progress, plan, failedRead);
        }
        if (status != Orma::eOk) {
            // A drawing that cannot be read whole is not changed at all, nor is a plan shown:
            // what was stored of it stays unsaved.
            plan.clear();
            edit.readFailed(status, failedRead);
        } else if (!plan.refusal.empty()) {
            return usageError(plan.refusal + "; " + printablePath(mFile) + " not written");
        }
        plan.end();
        const int code = edit.finish([&](JsonWriter& out) { writeMembers(out, plan, edit); },
                                     [&] { return summary(plan, edit); },
                                     plan.matched > 0 ? kExitSuccess : kExitUnsuccessful);
        DrawingFigures figures;
        figures.objects = edit.storedObjects();
        figures.hyperlinks = edit.report().stored;
        figures.changed = plan.changed;
        figures.matched = plan.matched;
        figures.saved = code == kExitSuccess && edit.report().saved;
        reportFigures(figures);
        return code;
    }

    // "7 hyperlinks changed on 5 objects (8 matched); 2 saved, 1 without a match", or for a dry
    // run "7 hyperlinks would change ...; dry run, nothing written".
    std::string projectSummary(const ProjectTotals& totals) const {
        std::string text = plural(static_cast<std::size_t>(totals.sum.changed), "hyperlink", "hyperlinks") +
                           (mDryRun ? " would change on " : " changed on ") +
                           plural(static_cast<std::size_t>(totals.sum.objects), "object", "objects") + " (" +
                           std::to_string(totals.sum.matched) + " matched); ";
        if (mDryRun) text += "dry run, nothing written";
        else text += std::to_string(totals.saved) + " saved";
        if (totals.withoutMatch > 0) text += ", " + std::to_string(totals.withoutMatch) + " without a match";
        return text;
    }

    void addOptions(CLI::App& command) override {
        addProjectOptions(command, mProject);
        command.add_option("--from", mFrom, "The text to match: a whole field, its start with --prefix, or "
                                             "a regular expression (ECMAScript syntax) with --regex")
            ->required()
            ->check(utf8Text());
        command.add_option("--to", mTo, "What replaces the match ($1, $& name the match with --regex)")
            ->required()
            ->check(utf8Text());
        CLI::Option* prefix = command.add_flag("--prefix", mPrefix, "Match the start of a field");
        command.add_flag("--regex", mRegex, "Match every place the regular expression matches")->excludes(prefix);
        command.add_option("--field", mField, "name, description, sub-location or all (default: name)");
        command.add_flag("--dry-run", mDryRun, "Show the changes and write nothing");
        addJsonFlag(command, mJson);
        addWaitOption(command, mWaitSeconds);
    }

    void writeMembers(JsonWriter& out, Plan& plan, const BatchEdit& edit) const {
        out.key("dryRun").boolean(mDryRun);
        out.key("matched").integer(plan.matched);
        out.key("changed").integer(plan.changed);
        out.key("objects").integer(edit.storedObjects());
        out.key("failedObject");
        writeHandleOrNull(out, edit.failedObject());
        out.key("changes").json(std::move(plan.changesPieces));
    }

    std::string summary(const Plan& plan, const BatchEdit& edit) const {
        const std::string file = printablePath(mFile);
        std::string output = fieldChangesTable(plan.changes, mPart->inProject ? mFile : std::string());
        const std::string changedText = plural(static_cast<std::size_t>(plan.changed), "hyperlink", "hyperlinks");
        const std::string onObjects = plural(plan.changedObjects, "object", "objects");
        const std::string matched = " (" + std::to_string(plan.matched) + " matched)";
        std::string line;
        if (plan.matched == 0)
            line = "no hyperlink matched; " + file + " not written";
        else if (mDryRun)
            line = changedText + " would change on " + onObjects + matched + "; dry run, " + file + " not written";
        else if (edit.report().saved)
            line = changedText + " changed on " + onObjects + matched + "; saved " + file;
        else
            line = std::to_string(plan.matched) + " matched, none changed; " + file + " not written";
        return output + projectLine(*mPart, line) + "\n";
    }

    ProjectOptions mProject;
    std::string mFile;                   // the drawing being changed
    const DrawingPart* mPart = nullptr;  // and how its output is made
    std::string mFrom;
    std::string mTo;
    bool mPrefix = false;
    bool mRegex = false;
    std::string mField = "name";  // name, description, sub-location or all
    bool mDryRun = false;
    bool mJson = false;
    double mWaitSeconds = kDefaultWaitSeconds;
};

}  // namespace

std::unique_ptr<Command> replaceCommand() { return std::make_unique<ReplaceCommand>(); }
