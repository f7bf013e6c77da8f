/*
 * Binds the options of two subcommands to the fields of one LinkCommands, then runs whichever was
 * parsed. addLinkCommands comes before the parse and runLinkCommand after it, as the second asks
 * the App pointers the first stored.
 */
#include "link_commands.h"

namespace {

// The drawing and the options of the check, which both commands take.
void addFileAndSettings(CLI::App* command, std::string& file, LinkCheckSettings& settings) {
    command->add_option("file", file, "The drawing file")->required();
    addLinkCheckOptions(command, settings);
}

}  // namespace

void addLinkCommands(CLI::App& app, LinkCommands& commands) {
    commands.check = app.add_subcommand(
        "check", "Classify and check the target of every hyperlink (over the network only with --online), and list the broken ones");
    // Positionals fill in the order they are added, so the file goes before the handles: in "check
    // plan.dwg 1F", plan.dwg is the file and 1F a handle.
    addFileAndSettings(commands.check, commands.checkCommand.file, commands.checkCommand.settings);
    commands.check->add_option("handles", commands.checkCommand.handles,
                               "Handles of the objects to check, in order (default: every entity that is not erased)");
    commands.check->add_flag("--json", commands.checkCommand.json, "Print one JSON document");

    commands.report = app.add_subcommand(
        "report", "Write one self-contained HTML page of the drawing's hyperlinks and their check");
    addFileAndSettings(commands.report, commands.reportCommand.file, commands.reportCommand.settings);
    commands.report->add_option("-o,--output", commands.reportCommand.output,
                                "The page to write (default: standard output)");
}
// `exitCode` keeps the caller's value when this returns false, as it does for a LinkCommands whose
// pointers are still null.
bool runLinkCommand(const LinkCommands& commands, OxDbEntityHyperlinkPE& extension, int& exitCode) {
    if (commands.check != nullptr && commands.check->parsed()) {
        exitCode = runCheck(commands.checkCommand, extension);
        return true;
    }
    if (commands.report != nullptr && commands.report->parsed()) {
        exitCode = runReport(commands.reportCommand, extension);
        return true;
    }
    return false;
}
