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
    std::string HyperlinkTexts::*text;
};

const FieldOfLink kFields[] = {
    {"name", &HyperlinkTexts::name},
    {"description", &HyperlinkTexts::description},
    {"subLocation", &HyperlinkTexts::subLocation},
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

// What the rule makes of the drawing's hyperlinks, before anything is stored.
struct Plan {
    std::int32_t matched = 0;  // hyperlinks with a field the rule matched
    std::int32_t changed = 0;  // of those, hyperlinks that a replacement changed
    std::vector<FieldChange> changes;
    std::vector<ObjectHyperlinks> objects;  // those with a changed hyperlink, with their new ones
    std::string refusal;                    // why the run cannot be made, when it cannot
};

// Applies the rule to every chosen field of every hyperlink.
void planChanges(const TextRule& rule, const std::vector<FieldOfLink>& fields,
                 std::vector<ObjectHyperlinks>& objects, Plan& plan) {
    for (ObjectHyperlinks& object : objects) {
        bool objectChanged = false;
        for (std::size_t index = 0; index < object.links.size(); ++index) {
            HyperlinkTexts& link = object.links[index];
            bool matched = false, changed = false;
            for (const FieldOfLink& field : fields) {
                std::string& text = link.*field.text;
                std::string result;
                if (!rule.apply(text, result)) continue;
                matched = true;
                if (result == text) continue;
                changed = true;
                plan.changes.push_back(
                    FieldChange{object.handle, static_cast<std::int32_t>(index), field.name, text, result});
                text = std::move(result);
            }
            if (matched) ++plan.matched;
            if (!changed) continue;
            ++plan.changed;
            objectChanged = true;
            if (!link.hasText() && plan.refusal.empty())
                plan.refusal = "the run would leave hyperlink " + std::to_string(index) + " of object " +
                               handleText(object.handle) +
                               " without any text, and a hyperlink without text is not stored (orma remove "
                               "takes a hyperlink away)";
        }
        if (objectChanged) plan.objects.push_back(std::move(object));
    }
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
        Plan plan;
        std::vector<ObjectHyperlinks> objects;
        std::uint64_t failedRead = 0;
        Orma::ErrorStatus status;
        {
            Progress progress("replace: reading", total, json);
            status = readEveryObject(*context.extension, db, progress, objects, failedRead);
        }
        if (status != Orma::eOk) {
            edit.readFailed(status, failedRead);
        } else {
            planChanges(rule, fields, objects, plan);
            if (!plan.refusal.empty()) return usageError(plan.refusal + "; " + printablePath(mFile) + " not written");
            edit.storeEach("replace: storing", plan.objects.size(), [&](std::size_t i) {
                const ObjectHyperlinks& object = plan.objects[i];
                const OpenedObject open(object.id, OxDb::kForWrite);
                edit.store(open, object.handle, object.links);
                return true;
            });
        }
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

    void writeMembers(JsonWriter& out, const Plan& plan, const BatchEdit& edit) const {
        out.key("dryRun").boolean(mDryRun);
        out.key("matched").integer(plan.matched);
        out.key("changed").integer(plan.changed);
        out.key("objects").integer(edit.storedObjects());
        out.key("failedObject");
        writeHandleOrNull(out, edit.failedObject());
        out.key("changes").beginArray();
        for (const FieldChange& change : plan.changes) {
            out.beginObject();
            out.key("handle").text(handleText(change.handle));
            out.key("index").integer(change.index);
            out.key("field").text(change.field);
            out.key("old").text(change.before);
            out.key("new").text(change.after);
            out.endObject();
        }
        out.endArray();
    }

    std::string summary(const Plan& plan, const BatchEdit& edit) const {
        const std::string file = printablePath(mFile);
        std::string output = fieldChangesTable(plan.changes, mPart->inProject ? mFile : std::string());
        const std::string changedText = plural(static_cast<std::size_t>(plan.changed), "hyperlink", "hyperlinks");
        const std::string onObjects = plural(plan.objects.size(), "object", "objects");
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
