// `orma remove FILE HANDLE (--at INDEX | --link NAME)`: the own hyperlink at index --at goes, or
// every own hyperlink named --link (object_edit.h); the document's member "removed" says how
// many.
#include <string>

#include "command_options.h"
#include "commands/commands.h"
#include "json_writer.h"
#include "object_edit.h"
#include "plural.h"
#include "terminal_text.h"

namespace {

// Drops entries from an object's list of own hyperlinks, chosen by position or by exact name.
// addOwnOptions() stores the two option pointers that check() dereferences, so the options have to
// be registered before check() runs. edit() then builds the list that remains and counts what it
// left out in mRemoved, which done() and writeMembers() report, so both depend on edit() having
// run.
class RemoveCommand : public ObjectEdit {
public:
    RemoveCommand() : ObjectEdit("remove", "Remove own hyperlinks of an object and save the file") {}

    bool check(std::string& error) override {
        // Asks whether an option was given, not what it holds, so the test does not depend on
        // mName being non-empty.
        if (mAtOption->count() > 0 || mNameOption->count() > 0) return true;
        error = "remove needs --at INDEX or --link NAME";
        return false;
    }

private:
    void addOwnOptions(CLI::App& command) override {
        mAtOption = command.add_option("--at", mAt, "Remove the own hyperlink at this index, 0 first")
                        ->type_name("INDEX")
                        ->check(indexValue());
        mNameOption = command.add_option("--link", mName, "Remove every own hyperlink with this name")
                          ->type_name("NAME")
                          ->check(utf8Text())
                          ->excludes(mAtOption);
    }

    EditResult edit(const std::vector<HyperlinkTexts>& old, std::vector<HyperlinkTexts>& now,
                    std::string& unmatched) override {
        const std::string object = "object " + handleGiven();
        if (mAt >= 0) {
            // Valid indexes are 0 to size - 1: with three hyperlinks, --at 3 stops here. Erasing
            // at that position would be undefined behaviour.
            if (static_cast<std::size_t>(mAt) >= old.size()) {
                unmatched = object + " has no hyperlink at index " + std::to_string(mAt) + " (it has " +
                            plural(old.size(), "hyperlink", "hyperlinks") + " of its own)";
                return EditResult::kUnmatched;
            }
            now = old;
            now.erase(now.begin() + mAt);
            mRemoved = 1;
            return EditResult::kEdited;
        }
        // Appends to `now`, so it must come in empty. With names A, B, A and --link A, `now` ends
        // as B and mRemoved as 2; order is kept.
        for (const HyperlinkTexts& link : old) {
            if (link.name == mName) ++mRemoved;
            else now.push_back(link);
        }
        if (mRemoved > 0) return EditResult::kEdited;
        unmatched = object + " has no hyperlink of its own named \"" + printable(mName) + "\"";
        return EditResult::kUnmatched;
    }

    std::string done(const std::string& handle, std::int32_t held, std::size_t) const override {
        return "removed " + plural(static_cast<std::size_t>(mRemoved), "hyperlink", "hyperlinks") + " from " + handle +
               ", which holds " + plural(static_cast<std::size_t>(held), "hyperlink", "hyperlinks");
    }

    void writeMembers(JsonWriter& out) const override { out.key("removed").integer(mRemoved); }

    // Owned by the CLI::App, not by this class; null until addOwnOptions() runs.
    CLI::Option* mAtOption = nullptr;
    CLI::Option* mNameOption = nullptr;
    std::int32_t mAt = -1;  // -1: by name
    std::string mName;
    std::int32_t mRemoved = 0;
};

}  // namespace

std::unique_ptr<Command> removeCommand() { return std::make_unique<RemoveCommand>(); }
