// `orma set FILE HANDLE [--link NAME [--description TEXT] [--sub-location TEXT]] ...`: the given
// hyperlinks replace the object's own, in order; none removes them all (object_edit.h).
#include <string>
#include <vector>

#include "command_options.h"
#include "commands/commands.h"
#include "object_edit.h"
#include "plural.h"

namespace {

// Groups the --link, --description and --sub-location texts by their order on the command line and
// hands the finished list over as the object's new hyperlinks. addOwnOptions() registers the
// options and keeps their pointers, check() walks the parsed occurrences to build mLinks, and
// edit() then returns that list. The order matters: check() needs the pointers from
// addOwnOptions(), and edit() has an empty list until check() has run. done() words the outcome
// from the number of hyperlinks held afterwards and the number asked for.
class SetCommand : public ObjectEdit {
public:
    SetCommand()
        : ObjectEdit("set", "Store hyperlinks on an object (setHyperlinkCollection) and save the file") {}

    // Each --link starts a hyperlink; the --description and --sub-location after it, before the
    // next --link, fill it. CLI11 keeps every occurrence in parse order, which gives the grouping.
    bool check(std::string& error) override {
        // One counter per option, because results() lists an option's values apart from the other
        // options. For `--link A --link B --description x`, the description is value 0 of its own
        // option but belongs to B, the last link started.
        std::size_t nextLink = 0, nextDescription = 0, nextSubLocation = 0;
        bool hasDescription = false, hasSubLocation = false;
        for (const CLI::Option* option : mCommand->parse_order()) {
            if (option == mLink) {
                mLinks.push_back(HyperlinkTexts{mLink->results().at(nextLink++), "", ""});
                hasDescription = hasSubLocation = false;
            } else if (option == mDescription || option == mSubLocation) {
                const bool isDescription = option == mDescription;
                const char* name = isDescription ? "--description" : "--sub-location";
                if (mLinks.empty()) {
                    error = std::string(name) + " must follow the --link it belongs to";
                    return false;
                }
                bool& seen = isDescription ? hasDescription : hasSubLocation;
                // A flag rather than a test for empty text, so that an empty value given first
                // still counts as given.
                if (seen) {
                    error = std::string(name) + " given twice for the link \"" + mLinks.back().name + "\"";
                    return false;
                }
                seen = true;
                std::string& text = isDescription ? mLinks.back().description : mLinks.back().subLocation;
                text = option->results().at(isDescription ? nextDescription++ : nextSubLocation++);
            }
        }
        return true;
    }

private:
    void addOwnOptions(CLI::App& command) override {
        mCommand = &command;
        // One value for each occurrence keeps parse_order() and results() in step. If one --link
        // could take several values, the counters in check() would pick the wrong texts.
        const auto takeAll = [&](const char* name, std::vector<std::string>& texts, const char* help) {
            return command.add_option(name, texts, help)
                ->check(utf8Text())
                ->expected(1)
                ->allow_extra_args(false)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        };
        mLink = takeAll("--link", mNames, "Start a hyperlink with this name (none: remove them all)")->type_name("NAME");
        mDescription = takeAll("--description", mDescriptions, "The description of the last --link");
        mSubLocation = takeAll("--sub-location", mSubLocations, "The sub-location of the last --link");
    }

    EditResult edit(const std::vector<HyperlinkTexts>&, std::vector<HyperlinkTexts>& now, std::string&) override {
        // An empty mLinks is a valid result: it clears the object.
        now = mLinks;
        return EditResult::kEdited;
    }

    std::string done(const std::string& handle, std::int32_t held, std::size_t asked) const override {
        std::string done = held == 0 ? "removed the hyperlinks of " + handle
                                     : "stored " + plural(static_cast<std::size_t>(held), "hyperlink", "hyperlinks") +
                                           " on " + handle;
        // Unsigned, so `held` must lie between 0 and `asked`. With 3 asked and 2 held, 1 was
        // dropped.
        const std::size_t dropped = asked - static_cast<std::size_t>(held);
        if (dropped > 0)
            done += dropped == 1 ? " (a hyperlink without any text is not stored)"
                                 : " (" + std::to_string(dropped) + " hyperlinks without any text are not stored)";
        return done;
    }

    CLI::App* mCommand = nullptr;
    CLI::Option* mLink = nullptr;
    CLI::Option* mDescription = nullptr;
    CLI::Option* mSubLocation = nullptr;
    std::vector<std::string> mNames, mDescriptions, mSubLocations;
    std::vector<HyperlinkTexts> mLinks;  // grouped by check()
};

}  // namespace

std::unique_ptr<Command> setCommand() { return std::make_unique<SetCommand>(); }
