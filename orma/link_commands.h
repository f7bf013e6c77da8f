// The command line of `orma check` and `orma report`.
// Threads: the main thread only.
#pragma once

#include <CLI/CLI.hpp>

#include "check_command.h"
#include "html_report.h"

struct LinkCommands {
    CLI::App* check = nullptr;
    CLI::App* report = nullptr;
    CheckCommand checkCommand;
    ReportCommand reportCommand;
};

/// Adds the two subcommands to `app`; `commands` receives what they parse and must outlive it.
void addLinkCommands(CLI::App& app, LinkCommands& commands);

/// Runs the one of the two that was parsed and sets `exitCode`; false when neither was.
bool runLinkCommand(const LinkCommands& commands, OxDbEntityHyperlinkPE& extension, int& exitCode);
