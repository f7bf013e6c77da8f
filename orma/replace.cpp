/*
 * Reads the objects' hyperlinks into memory, works out the changes there and only then stores
 * them. runReplace() checks the field and the rule before it opens the drawing, so a wrong
 * argument ends the run early. planChanges() applies the TextRule to the chosen fields and fills a
 * Plan with the counts, the changes and the objects to store. EditSession::commit() is reached
 * only when all of these were stored, something changed and the run is not a dry one; the other
 * ways out leave the session uncommitted.
 */
#include "replace.h"

#include <cstdio>
#include <new>
#include <vector>

#include "command_support.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "edit_session.h"
#include "hyperlink_operations.h"
#include "module_messages.h"
#include "progress.h"
#include "report.h"
#include "terminal_text.h"
#include "text/message_text.h"

// Only a regular expression can be refused. The new mode and texts are already set by then, so
// after false the rule must not be applied.
bool TextRule::set(MatchMode mode, const std::string& from, const std::string& to, std::string& error) {
    mMode = mode;
    mFrom = from;
    mTo = to;
    if (mode != MatchMode::kRegex) return true;
    switch (mExpression.compile(from)) {
    case pattern::Status::kOk: return true;
    case pattern::Status::kOutOfMemory: throw std::bad_alloc();
    default:
        error = "--from: not a regular expression orma can use: " + printable(mExpression.error());
        return false;
    }
}

bool TextRule::apply(const std::string& text, std::string& result) const {
    switch (mMode) {
    case MatchMode::kWhole:
        if (text != mFrom) return false;
        result = mTo;
        return true;
    case MatchMode::kPrefix:
        // A text shorter than mFrom cannot match. With "old/" replaced by "new/", "old/a/old/b"
        // becomes "new/a/old/b": only the start changes.
        if (text.compare(0, mFrom.size(), mFrom) != 0) return false;
        result = mTo + text.substr(mFrom.size());
        return true;
    case MatchMode::kRegex: {
        std::size_t matches = 0;
        // Any status but kOk is thrown as std::bad_alloc; a text without a match is no error but a
        // count of 0.
        if (mExpression.replaceAll(text, mTo, result, matches) != pattern::Status::kOk) throw std::bad_alloc();
        return matches > 0;
    }
    }
    return false;
}

namespace {

struct FieldOfLink {
    const char* name;  // as changes name it
    std::string HyperlinkSpec::*text;
};

const FieldOfLink kFields[] = {
    {"name", &HyperlinkSpec::name},
    {"description", &HyperlinkSpec::description},
    {"subLocation", &HyperlinkSpec::subLocation},
};

// The fields the command's --field chooses; false for a value it does not know.
bool chosenFields(const std::string& field, std::vector<FieldOfLink>& fields) {
    if (field == "all") {
        fields.assign(std::begin(kFields), std::end(kFields));
        return true;
    }
    // The command line says sub-location where the changes say subLocation, and the second
    // spelling is not accepted as a value.
    for (const FieldOfLink& f : kFields)
        if (field == (std::string(f.name) == "subLocation" ? "sub-location" : f.name)) {
            fields.push_back(f);
            return true;
        }
    return false;
}

// What the rule makes of the drawing's hyperlinks, before anything is stored.
struct Plan {
    // A hyperlink counts once however many of its fields match, while `changes` has an entry for
    // each changed field: a new name and a new description on one hyperlink give matched 1,
    // changed 1 and two changes.
    std::int32_t matched = 0;  // hyperlinks with a field the rule matched
    std::int32_t changed = 0;  // of those, hyperlinks that a replacement changed
    std::vector<FieldChange> changes;
    std::vector<ObjectHyperlinks> objects;  // those with a changed hyperlink, with their new ones
    std::string refusal;                    // why the run cannot be made, when it cannot
};

// Applies the rule to every chosen field of every hyperlink.
void planChanges(const TextRule& rule, const std::vector<FieldOfLink>& fields,
                 std::vector<ObjectHyperlinks>& objects, Plan& plan) {
    // Uses `objects` up: texts are replaced in place, and an object with a change is moved into
    // the plan with its unchanged hyperlinks too, since storeHyperlinks() is given the whole list.
    for (ObjectHyperlinks& object : objects) {
        bool objectChanged = false;
        for (std::size_t index = 0; index < object.links.size(); ++index) {
            HyperlinkSpec& link = object.links[index];
            bool matched = false, changed = false;
            for (const FieldOfLink& field : fields) {
                std::string& text = link.*field.text;
                std::string result;
                if (!rule.apply(text, result)) continue;
                matched = true;
                // A replacement that gives the same text counts as a match only, so a run can
                // match and still have nothing to save.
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
            // Asked once all chosen fields are done, so that the hyperlink is judged as it would
            // be stored. Only the first such hyperlink is kept for the message, with its index
            // counted from 0.
            if (!link.hasText() && plan.refusal.empty())
                plan.refusal = "the run would leave hyperlink " + std::to_string(index) + " of object " +
                               handleText(object.handle) +
                               " without any text, and a hyperlink without text is not stored (orma remove "
                               "takes a hyperlink away)";
        }
        if (objectChanged) plan.objects.push_back(std::move(object));
    }
}

}  // namespace

int runReplace(const ReplaceCommand& command, OxDbEntityHyperlinkPE& extension) {
    std::vector<FieldOfLink> fields;
    if (!chosenFields(command.field, fields))
        return usageError("--field " + printable(command.field) + ": the field is name, description, sub-location or all");
    TextRule rule;
    std::string error;
    const MatchMode mode = command.regex ? MatchMode::kRegex : command.prefix ? MatchMode::kPrefix : MatchMode::kWhole;
    if (!rule.set(mode, command.from, command.to, error)) return usageError(error);

    EditSession session;
    if (!session.begin(command.file, command.waitSeconds, command.dryRun)) return kExitUsage;
    OxDbDatabase& db = session.database();
    const std::size_t total = static_cast<std::size_t>(db.numObjects());

    StoreReport report;
    report.file = command.file;
    // Set by whichever step fails, the reading or the storing; failedReading tells the two apart
    // for the wording of the refusal.
    std::uint64_t failedObject = 0;
    bool failedReading = false;  // else the failed object's store
    Plan plan;
    {
        // Lives through both the reading and the storing, so its texts have to be taken before
        // this block ends.
        ModuleMessages printed(ModuleMessages::forCommand(command.json, Progress::wouldShow(total, command.json)));
        std::vector<ObjectHyperlinks> objects;
        {
            Progress progress("replace: reading", total, command.json);
            report.status = readEveryObject(extension, db, progress, objects, failedObject);
            failedReading = report.status != Orma::eOk;
        }
        if (report.status == Orma::eOk) {
            planChanges(rule, fields, objects, plan);
            if (!plan.refusal.empty()) return usageError(plan.refusal + "; " + printablePath(command.file) + " not written");
            // Every changed object is stored, also in a dry run, so that a dry run meets the
            // host's refusals just as the run would.
            Progress progress("replace: storing", plan.objects.size(), command.json);
            for (std::size_t i = 0; i < plan.objects.size() && report.status == Orma::eOk; ++i) {
                progress.advance(i);
                const ObjectHyperlinks& object = plan.objects[i];
                OpenedObject open(object.id, OxDb::kForWrite);
                report.status = open.status() != Orma::eOk ? open.status()
                                                           : storeHyperlinks(extension, open.object(), object.links);
                // `stored` counts the whole list written: an object with 5 hyperlinks, 1 of them
                // changed, adds 5.
                if (report.status != Orma::eOk) failedObject = object.handle;
                else report.stored += static_cast<std::int32_t>(object.links.size());
            }
        }
        report.messages = printed.texts();
    }
    const bool storedAll = report.status == Orma::eOk;
    const bool toSave = storedAll && plan.matched > 0 && !plan.objects.empty() && !command.dryRun;
    report.saved = toSave;  // what is printed says so only once the save succeeded
    // Objects stored before the failure are not saved, so none are reported.
    if (!storedAll) report.stored = 0;
    const std::int32_t objects = storedAll ? static_cast<std::int32_t>(plan.objects.size()) : 0;

    // The output is made before the save: once the drawing is saved, nothing may fail.
    const std::string file = printablePath(command.file);
    std::string output;
    if (command.json) {
        output = replaceDocument(report, command.dryRun, plan.matched, plan.changed, objects, failedObject, plan.changes);
    } else if (!storedAll) {
        output = (failedReading ? readRefusal(report.status, failedObject) : storeRefusal(report.status, failedObject)) +
                 "; " + file + " not written\n";
    } else {
        output = fieldChangesTable(plan.changes);
        const std::string changedText = plural(static_cast<std::size_t>(plan.changed), "hyperlink", "hyperlinks");
        const std::string onObjects = plural(plan.objects.size(), "object", "objects");
        const std::string matched = " (" + std::to_string(plan.matched) + " matched)";
        // The dry run has to be tested before toSave, which is false in it. The last branch is
        // then left with runs that matched but changed nothing.
        if (plan.matched == 0)
            output += "no hyperlink matched; " + file + " not written\n";
        else if (command.dryRun)
            output += changedText + " would change on " + onObjects + matched + "; dry run, " + file + " not written\n";
        else if (toSave)
            output += changedText + " changed on " + onObjects + matched + "; saved " + file + "\n";
        else
            output += std::to_string(plan.matched) + " matched, none changed; " + file + " not written\n";
    }
    // When the save fails, the output made above, which already calls the drawing saved, is
    // dropped unprinted.
    if (toSave && !session.commit()) return kExitUsage;
    std::fputs(output.c_str(), stdout);
    if (!storedAll) return kExitStatus;
    return plan.matched > 0 ? kExitSuccess : kExitStatus;
}
