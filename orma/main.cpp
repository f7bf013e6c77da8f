// orma: a host program that loads the hyperlink module and works on drawing files.
//   orma demo [--save FILE [--force] [--wait SECONDS]]
//   orma list|count|has FILE [HANDLE ...] [--object HANDLE] [--one-only] [--ignore-block-def] [--json]
//   orma set FILE HANDLE [--link NAME [--description TEXT] [--sub-location TEXT]] ... [--json] [--wait SECONDS]
//   orma add FILE HANDLE --link NAME [--description TEXT] [--sub-location TEXT] [--at INDEX] [--json] [--wait SECONDS]
//   orma remove FILE HANDLE (--at INDEX | --link NAME) [--json] [--wait SECONDS]
//   orma replace FILE --from TEXT --to TEXT [--prefix | --regex] [--field F] [--dry-run] [--json] [--wait SECONDS]
//   orma export FILE [--csv]
//   orma import FILE LINKS.csv [--dry-run] [--json] [--wait SECONDS]
//   orma info FILE [--json]
//   orma check FILE [HANDLE ...] [--base DIR] [--json]      (native build only)
//   orma report FILE [-o REPORT.html] [--base DIR]          (native build only)
//   orma --version
// Every command but info loads the module (--module PATH, by default the one built beside
// orma) through the host's dynamic linker and unloads it before orma exits.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "command_line.h"
#include "commands.h"
#include "demo.h"
#include "module_host.h"
#include "object_edits.h"
#include "out_of_memory.h"
#include "replace.h"
#include "text/message_text.h"
#include "transfer.h"
#if defined(ORMA_LINK_CHECK)
#include "link_commands.h"
#endif

namespace {

constexpr double kDefaultWaitSeconds = 10;

// A command has only succeeded once its output has reached standard output: a full disk or a
// closed pipe fails it with status 2. `saved` names a drawing the command saved all the same.
int withOutputChecked(int code, const std::string& saved = std::string()) {
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    const int error = errno;
    std::cout.flush();  // what CLI11 printed, through the same standard output
    const bool streamFailed = !std::cout;
    if (!streamFailed && !flushFailed && std::ferror(stdout) == 0) return code;
    std::string message = "orma: cannot write to standard output";
    if (flushFailed && error != 0) message += std::string(": ") + std::strerror(error);
    if (!saved.empty()) message += "; " + printablePath(saved) + " was saved all the same";
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitUsage;
}

void addWaitOption(CLI::App& command, double& seconds) {
    command.add_option("--wait", seconds,
                       "How long to wait, in seconds, while another process saves the same file (0: not at all)")
        ->check(CLI::NonNegativeNumber)
        ->default_val(kDefaultWaitSeconds);
}

// Each --link starts a hyperlink; the --description and --sub-location after it, before the
// next --link, fill it. CLI11 keeps every occurrence in parse order, which gives the grouping.
bool groupLinks(const CLI::App& set, const CLI::Option* link, const CLI::Option* description,
                const CLI::Option* subLocation, std::vector<HyperlinkSpec>& links, std::string& error) {
    std::size_t nextLink = 0, nextDescription = 0, nextSubLocation = 0;
    bool hasDescription = false, hasSubLocation = false;
    for (const CLI::Option* option : set.parse_order()) {
        if (option == link) {
            links.push_back(HyperlinkSpec{link->results().at(nextLink++), "", ""});
            hasDescription = hasSubLocation = false;
        } else if (option == description || option == subLocation) {
            const bool isDescription = option == description;
            const char* name = isDescription ? "--description" : "--sub-location";
            if (links.empty()) {
                error = std::string(name) + " must follow the --link it belongs to";
                return false;
            }
            bool& seen = isDescription ? hasDescription : hasSubLocation;
            if (seen) {
                error = std::string(name) + " given twice for the link \"" + links.back().name + "\"";
                return false;
            }
            seen = true;
            std::string& text = isDescription ? links.back().description : links.back().subLocation;
            text = option->results().at(isDescription ? nextDescription++ : nextSubLocation++);
        }
    }
    return true;
}

void addReadCommand(CLI::App& app, const char* name, const char* help, ReadCommand& command, bool withOneOnly) {
    CLI::App* sub = app.add_subcommand(name, help);
    sub->add_option("file", command.file, "The drawing file")->required();
    CLI::Option* handles =
        sub->add_option("handles", command.handles, "Handles of the objects to read, in order (default: every entity that is not erased)");
    sub->add_option("--object", command.object, "Read this one object with the single-object form")->excludes(handles);
    if (withOneOnly) sub->add_flag("--one-only", command.oneOnly, "Stop at the first hyperlink found");
    sub->add_flag("--ignore-block-def", command.ignoreBlockDef, "Do not follow block references into their block definitions");
    sub->add_flag("--json", command.json, "Print one JSON document");
}

bool loadModule(ModuleHost& module, const std::string& modulePath) {
    std::string error;
    if (module.load(modulePath.empty() ? defaultModulePath() : modulePath, error)) return true;
    usageError("cannot load the hyperlink module: " + error);
    return false;
}

// `orma --version`: orma's version and the module's path and API version; a module that does
// not load is a usage error like any other.
int runVersion(const std::string& modulePath) {
    ModuleHost module;
    if (!loadModule(module, modulePath)) return kExitUsage;
    std::printf("orma %s\n", ORMA_VERSION);
#if defined(_WIN32)
    // What the manifest asked for, as the system granted it: 65001 is UTF-8.
    std::printf("process code page %u%s\n", GetACP(), GetACP() == CP_UTF8 ? " (UTF-8)" : "");
#endif
    const std::uint32_t version = module.apiVersion();
    std::printf("module %s: API version %u.%u\n", module.path().c_str(), static_cast<unsigned>(version >> 16),
                static_cast<unsigned>(version & 0xFFFFu));
    return kExitSuccess;
}

int runOrma(int argc, char** argv) {
#if !defined(_WIN32)
    // A closed pipe is a failed write to report, not a reason to die silently.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    CLI::App app{"orma: loads the hyperlink module into the host and works on drawing files", "orma"};
    configureApp(app);
    app.require_subcommand(0, 1);
    std::string modulePath;
    app.add_option("--module", modulePath, "The module's file to load (default: the one beside orma)");
    bool version = false;
    app.add_flag("--version", version, "Print orma's version and the API version of the module it loads");

    CLI::App* demo = app.add_subcommand("demo", "Show the module at work on a built-in sample drawing");
    DemoCommand demoCommand;
    CLI::Option* demoSave = demo->add_option("--save", demoCommand.savePath, "Also write the sample drawing to this file");
    demo->add_flag("--force", demoCommand.force, "Replace the file --save names when it exists");
    addWaitOption(*demo, demoCommand.waitSeconds);

    ReadCommand list, count, has;
    list.form = ReadCommand::Form::kList;
    count.form = ReadCommand::Form::kCount;
    has.form = ReadCommand::Form::kHas;
    addReadCommand(app, "list", "List the hyperlinks of objects (getHyperlinkCollection)", list, true);
    addReadCommand(app, "count", "Count the hyperlinks of objects (getHyperlinkCount)", count, false);
    addReadCommand(app, "has", "Tell whether objects have hyperlinks (hasHyperlink)", has, false);

    SetCommand set;
    CLI::App* setApp = app.add_subcommand("set", "Store hyperlinks on an object (setHyperlinkCollection) and save the file");
    setApp->add_option("file", set.file, "The drawing file")->required();
    setApp->add_option("handle", set.handle, "The object's handle")->required();
    std::vector<std::string> linkNames, descriptions, subLocations;
    CLI::Option* link = setApp->add_option("--link", linkNames, "Start a hyperlink with this name (none: remove them all)")
                            ->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* description = setApp->add_option("--description", descriptions, "The description of the last --link")
                                   ->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* subLocation = setApp->add_option("--sub-location", subLocations, "The sub-location of the last --link")
                                   ->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    setApp->add_flag("--json", set.json, "Print one JSON document");
    addWaitOption(*setApp, set.waitSeconds);

    AddCommand add;
    CLI::App* addApp = app.add_subcommand("add", "Add one hyperlink to an object's own and save the file");
    addApp->add_option("file", add.file, "The drawing file")->required();
    addApp->add_option("handle", add.handle, "The object's handle")->required();
    addApp->add_option("--link", add.link.name, "The hyperlink's name (its target)")->required();
    addApp->add_option("--description", add.link.description, "Its description");
    addApp->add_option("--sub-location", add.link.subLocation, "Its place inside the target");
    addApp->add_option("--at", add.at, "Put it before the own hyperlink at this index, 0 first (default: after the last)")
        ->check(CLI::NonNegativeNumber);
    addApp->add_flag("--json", add.json, "Print one JSON document");
    addWaitOption(*addApp, add.waitSeconds);

    RemoveCommand remove;
    CLI::App* removeApp = app.add_subcommand("remove", "Remove own hyperlinks of an object and save the file");
    removeApp->add_option("file", remove.file, "The drawing file")->required();
    removeApp->add_option("handle", remove.handle, "The object's handle")->required();
    CLI::Option* removeAt =
        removeApp->add_option("--at", remove.at, "Remove the own hyperlink at this index, 0 first")->check(CLI::NonNegativeNumber);
    CLI::Option* removeName =
        removeApp->add_option("--link", remove.name, "Remove every own hyperlink with this name")->excludes(removeAt);
    removeApp->add_flag("--json", remove.json, "Print one JSON document");
    addWaitOption(*removeApp, remove.waitSeconds);

    ReplaceCommand replace;
    CLI::App* replaceApp = app.add_subcommand(
        "replace", "Change a field of every hyperlink of a drawing that matches, and save the drawing once");
    replaceApp->add_option("file", replace.file, "The drawing file")->required();
    replaceApp->add_option("--from", replace.from, "The text to match: a whole field, its start with --prefix, or "
                                                   "an ECMAScript regular expression with --regex")
        ->required();
    replaceApp->add_option("--to", replace.to, "What replaces the match ($1, $& name the match with --regex)")
        ->required();
    CLI::Option* prefix = replaceApp->add_flag("--prefix", replace.prefix, "Match the start of a field");
    replaceApp->add_flag("--regex", replace.regex, "Match every place the regular expression matches")
        ->excludes(prefix);
    replaceApp->add_option("--field", replace.field, "name, description, sub-location or all (default: name)");
    replaceApp->add_flag("--dry-run", replace.dryRun, "Show the changes and write nothing");
    replaceApp->add_flag("--json", replace.json, "Print one JSON document");
    addWaitOption(*replaceApp, replace.waitSeconds);

    ExportCommand exportCommand;
    CLI::App* exportApp =
        app.add_subcommand("export", "Write every hyperlink of every object as JSON records, or as CSV with --csv");
    exportApp->add_option("file", exportCommand.file, "The drawing file")->required();
    exportApp->add_flag("--csv", exportCommand.csv, "CSV (RFC 4180) with the header handle,index,name,description,subLocation");

    ImportCommand importCommand;
    CLI::App* importApp = app.add_subcommand(
        "import", "Replace the hyperlinks of the objects a CSV names by its rows, and save the file once");
    importApp->add_option("file", importCommand.file, "The drawing file")->required();
    importApp->add_option("links", importCommand.links, "The CSV file, as export --csv writes it")->required();
    importApp->add_flag("--dry-run", importCommand.dryRun, "Show the changes and write nothing");
    importApp->add_flag("--json", importCommand.json, "Print one JSON document");
    addWaitOption(*importApp, importCommand.waitSeconds);

    std::string infoFile;
    bool infoJson = false;
    CLI::App* info = app.add_subcommand("info", "Load a drawing file only and count its objects per class");
    info->add_option("file", infoFile, "The drawing file")->required();
    info->add_flag("--json", infoJson, "Print one JSON document");

#if defined(ORMA_LINK_CHECK)
    LinkCommands linkCommands;
    addLinkCommands(app, linkCommands);
#endif

    std::vector<std::string> arguments;
    std::string error;
    if (!programArguments(argc, argv, arguments, error) || !prepareArguments(app, arguments, error))
        return usageError(error);
    try {
        parseArguments(app, arguments);
    } catch (const CLI::ParseError& parseError) {
        const int code = app.exit(parseError);
        return withOutputChecked(code == 0 ? kExitSuccess : kExitUsage);
    }

    if (version) return withOutputChecked(runVersion(modulePath));
    if (app.get_subcommands().empty()) return usageError("a command is required (orma --help lists them)");
    if (info->parsed()) return withOutputChecked(runInfo(infoFile, infoJson));

    if (setApp->parsed() && !groupLinks(*setApp, link, description, subLocation, set.links, error))
        return usageError(error);
    if (removeApp->parsed() && removeAt->count() == 0 && removeName->count() == 0)
        return usageError("remove needs --at INDEX or --link NAME");
    ModuleHost module;
    if (!loadModule(module, modulePath)) return kExitUsage;
    OxDbEntityHyperlinkPE& extension = *module.extension();
    // A command that saves and then cannot print says that it saved all the same; what it saved
    // is known once it has run.
    const auto saving = [](int code) { return withOutputChecked(code, savedDrawing()); };
    if (demo->parsed()) {
        demoCommand.save = demoSave->count() > 0;
        return saving(runDemo(extension, module.path(), demoCommand));
    }
    if (setApp->parsed()) return saving(runSet(set, extension));
    if (addApp->parsed()) return saving(runAdd(add, extension));
    if (removeApp->parsed()) return saving(runRemove(remove, extension));
    if (exportApp->parsed()) return withOutputChecked(runExport(exportCommand, extension));
    if (replaceApp->parsed()) return saving(runReplace(replace, extension));
    if (importApp->parsed()) return saving(runImport(importCommand, extension));
#if defined(ORMA_LINK_CHECK)
    int linkExit = kExitUsage;
    if (runLinkCommand(linkCommands, extension, linkExit)) return withOutputChecked(linkExit);
#endif
    for (const ReadCommand* command : {&list, &count, &has}) {
        const char* name = command == &list ? "list" : command == &count ? "count" : "has";
        if (app.get_subcommand(name)->parsed()) return withOutputChecked(runRead(*command, extension));
    }
    return kExitUsage;
}

}  // namespace

// The one guard: a failed allocation anywhere in orma (loading, building a collection, printing,
// saving) ends it with "orma: out of memory" and exit status 2. A module operation that ran
// out of memory is not one of them: it returns eOutOfMemory, reported as any other status.
int main(int argc, char** argv) {
    prepareForOutOfMemory();
    try {
        return runOrma(argc, argv);
    } catch (const std::bad_alloc&) {
        exitOutOfMemory();
    }
}
