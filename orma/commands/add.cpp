// `orma add FILE HANDLE --link NAME [--description TEXT] [--sub-location TEXT] [--at INDEX]`:
// one hyperlink put among the object's own, before index --at or after the last
// (object_edit.h); the document's member "index" says where.
#include <string>

#include "command_options.h"
#include "commands/commands.h"
#include "exit_status.h"
#include "text/message_text.h"
#include "json_writer.h"
#include "object_edit.h"
#include "plural.h"

namespace {

// The index ties the steps together: it starts as the option's value or -1, edit turns it into the
// real position, and done and writeMembers report it, so both rely on edit having run.
class AddCommand : public ObjectEdit {
public:
    AddCommand() : ObjectEdit("add", "Add one hyperlink to an object's own and save the file") {}

private:
    void addOwnOptions(CLI::App& command) override {
        command.add_option("--link", mLink.name, "The hyperlink's name (its target)")
            ->required()
            ->type_name("NAME")
            ->check(utf8Text());
        command.add_option("--description", mLink.description, "Its description")->check(utf8Text());
        command.add_option("--sub-location", mLink.subLocation, "Its place inside the target")->check(utf8Text());
        command.add_option("--at", mAt, "Put it before the own hyperlink at this index, 0 first (default: after the last)")
            ->type_name("INDEX")
            ->check(indexValue());
    }

    // required() only makes sure that --link is given; this looks at the link's text as a whole,
    // and prints the reason itself before returning false.
    bool accepts() const override {
        if (mLink.hasText()) return true;
        usageError("the hyperlink has no text (a name, a description or a sub-location), and a hyperlink "
                   "without text is not stored");
        return false;
    }

    // Hands back the whole new list in now, not just the addition; a refusal leaves now untouched
    // and has already printed its reason.
    EditResult edit(const std::vector<HyperlinkTexts>& old, std::vector<HyperlinkTexts>& now, std::string&) override {
        const auto count = static_cast<std::int32_t>(old.size());
        // Resolved before the range check and kept, so the output names a real index: with two
        // hyperlinks, -1 becomes 2.
        if (mAt == -1) mAt = count;
        // count itself is allowed and means after the last; an object with no hyperlinks accepts
        // only 0.
        if (mAt < 0 || mAt > count) {
            usageError("--at " + std::to_string(mAt) + ": object " + handleGiven() + " has " +
                       plural(old.size(), "hyperlink", "hyperlinks") + " of its own, so the index is 0 to " +
                       std::to_string(count) + "; " + printablePath(file()) + " not written");
            return EditResult::kRefused;
        }
        now = old;
        // Those from mAt on move up by one: A, B with mAt 1 becomes A, new, B.
        now.insert(now.begin() + mAt, mLink);
        return EditResult::kEdited;
    }

    std::string done(const std::string& handle, std::int32_t held, std::size_t) const override {
        return "added hyperlink " + std::to_string(mAt) + " to " + handle + ", which holds " +
               plural(static_cast<std::size_t>(held), "hyperlink", "hyperlinks");
    }

    void writeMembers(JsonWriter& out) const override { out.key("index").integer(mAt); }

    HyperlinkTexts mLink;
    std::int32_t mAt = -1;  // -1: after the last
};

}  // namespace

std::unique_ptr<Command> addCommand() { return std::make_unique<AddCommand>(); }
