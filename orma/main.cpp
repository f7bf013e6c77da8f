// orma: a host program that loads the hyperlink module and works on drawing files. main only
// assembles the commands (commands/commands.h lists them with their usage) and holds what is
// orma's own: --module PATH (by default the module built beside orma), --version and --help.
// Every command but info loads the module through the host's dynamic linker and unloads it
// before orma exits.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "command.h"
#include "command_line.h"
#include "commands/commands.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "text/message_text.h"
#include "module_host.h"
#include "out_of_memory.h"
#include "project_run.h"

namespace {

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

// orma's commands, in the order orma --help lists them.
std::vector<std::unique_ptr<Command>> ormaCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(demoCommand());
    commands.push_back(listCommand());
    commands.push_back(countCommand());
    commands.push_back(hasCommand());
    commands.push_back(setCommand());
    commands.push_back(addCommand());
    commands.push_back(removeCommand());
    commands.push_back(replaceCommand());
    commands.push_back(exportCommand());
    commands.push_back(importCommand());
    commands.push_back(infoCommand());
#if defined(ORMA_LINK_CHECK)
    commands.push_back(checkCommand());
    commands.push_back(reportCommand());
#endif
    return commands;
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
    app.add_option("--module", modulePath, "The module's file to load (default: the one beside orma)")->type_name("PATH");
    bool version = false;
    app.add_flag("--version", version, "Print orma's version and the API version of the module it loads");

    // Declared first, unloaded last: a command may keep what the module handed out until it ends.
    ModuleHost module;
    const std::vector<std::unique_ptr<Command>> commands = ormaCommands();
    std::vector<CLI::App*> apps;
    for (const auto& command : commands) apps.push_back(command->add(app));

    std::vector<std::string> arguments;
    std::string error;
    if (!programArguments(argc, argv, arguments, error) || !prepareArguments(app, arguments, error))
        return usageError(error);
    setProgramArguments(arguments);
    try {
        parseArguments(app, arguments);
    } catch (const CLI::ParseError& parseError) {
        const int code = app.exit(parseError);
        return withOutputChecked(code == 0 ? kExitSuccess : kExitUsage);
    }

    if (version) return withOutputChecked(runVersion(modulePath));
    std::size_t given = 0;
    while (given < apps.size() && !apps[given]->parsed()) ++given;
    if (given == apps.size()) return usageError("a command is required (orma --help lists them)");
    Command& command = *commands[given];
    if (!command.needsModule()) return withOutputChecked(command.run(CommandContext()));
    if (!command.check(error)) return usageError(error);
    if (!loadModule(module, modulePath)) return kExitUsage;
    CommandContext context;
    context.extension = module.extension();
    context.modulePath = module.path();
    // A command that saves and then cannot print says that it saved all the same; what it saved
    // is known once it has run.
    const int code = command.run(context);
    return withOutputChecked(code, savedDrawing());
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
