// One command of orma, as main assembles them: it adds itself and its options to the command
// line, checks once parsed what the parser cannot, and runs. main loads the module for a
// command that needs it, and checks that what the command printed reached standard output.
// Lifetime: a command may keep what the module handed out until it is destroyed; main destroys
// every command before it unloads the module.
// Threads: the main thread only.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "module/hyperlink_pe.h"

/// What a command runs with.
struct CommandContext {
    /// The loaded module's extension; null for a command that needs no module.
    OxDbEntityHyperlinkPE* extension = nullptr;
    /// The module's file, as loaded.
    std::string modulePath;
};

class Command {
public:
    virtual ~Command() = default;
    /// Adds the command and its options (addOptions()) to `app`; what is parsed fills this
    /// object, which must outlive the parse. The command's own app, owned by `app`.
    CLI::App* add(CLI::App& app) {
        CLI::App* command = app.add_subcommand(mName, mHelp);
        addOptions(*command);
        return command;
    }
    /// The command's name on the command line.
    const char* name() const { return mName; }
    /// Whether it runs with the module loaded: every command that reads or stores hyperlinks.
    virtual bool needsModule() const { return true; }
    /// Once parsed, before the module is loaded: false, with a message for usageError(), for
    /// options the parser takes and the command cannot.
    virtual bool check(std::string& error) {
        (void)error;
        return true;
    }
    /// Runs the command as parsed; the exit status (exit_status.h).
    virtual int run(const CommandContext& context) = 0;

protected:
    /// `name` is the command's, `help` its line in orma --help; both static texts.
    Command(const char* name, const char* help) : mName(name), mHelp(help) {}
    /// Declares the command's options on `command`, in the order its help lists them.
    virtual void addOptions(CLI::App& command) = 0;

private:
    const char* mName;
    const char* mHelp;
};
