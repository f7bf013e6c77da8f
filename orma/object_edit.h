// What set, add and remove share: the own hyperlinks of one object changed, stored with
// setHyperlinkCollection and the drawing saved. The object's own hyperlinks are those its
// record holds (a read with ignoreBlockDef), so a block definition's are never copied onto a
// reference; when the object is a reference whose definition has hyperlinks, the command says
// that it still shows them. Each command reports what the object holds once stored, as the
// module reads it back.
//   orma set|add|remove FILE HANDLE ... [--json] [--wait SECONDS]
// Exit status: 0 when stored and saved; 1 when the store gave another status, or nothing
// matched what the command names (nothing written); 2 for usage and file errors.
// The document: {"status", "statusName", "handle", "stored", "saved", "file", the command's
// members, "definitionHyperlinks" (those the object, a block reference, still shows from its
// definition), "messages"}.
// Threads: the main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command.h"
#include "command_options.h"
#include "hyperlink_operations.h"

class JsonWriter;

/// How a command makes the object's new own hyperlinks from its old ones: kEdited; kUnmatched
/// when nothing of the old ones is what the command names (nothing is stored then); kRefused
/// when the command cannot apply to them at all (it printed why).
enum class EditResult { kEdited, kUnmatched, kRefused };

class ObjectEdit : public Command {
public:
    int run(const CommandContext& context) final;

protected:
    /// `name` is the command's, `help` its line in orma --help.
    ObjectEdit(const char* name, const char* help) : Command(name, help) {}
    /// Adds the command's own options, after the file and the handle.
    virtual void addOwnOptions(CLI::App& command) = 0;
    /// Once the module is loaded, before the drawing is: false, with the message printed, for
    /// what the command was given and cannot store.
    virtual bool accepts() const { return true; }
    /// The object's new own hyperlinks in `now` from its `old` ones; for kUnmatched, `unmatched`
    /// says what the object lacks ("object 13 has no hyperlink at index 4 ...").
    virtual EditResult edit(const std::vector<HyperlinkTexts>& old, std::vector<HyperlinkTexts>& now,
                            std::string& unmatched) = 0;
    /// What a stored edit did, for the line that ends "; saved FILE": `handle` is the object's,
    /// `held` what it holds now, `asked` how many hyperlinks the edit gave it.
    virtual std::string done(const std::string& handle, std::int32_t held, std::size_t asked) const = 0;
    /// The command's members of the document (none unless overridden).
    virtual void writeMembers(JsonWriter& out) const { (void)out; }

    const std::string& file() const { return mFile; }
    /// The handle as given on the command line.
    const std::string& handleGiven() const { return mHandle; }

private:
    void addOptions(CLI::App& command) final;
    std::string mFile;
    std::string mHandle;
    bool mJson = false;
    double mWaitSeconds = kDefaultWaitSeconds;
};
