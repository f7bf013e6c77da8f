// The options many of orma's commands take, declared alike in each: the drawing file, --json,
// --wait and --base.
// Threads: the main thread only.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

/// How long a command that saves waits, by default, while another process saves the same file.
constexpr double kDefaultWaitSeconds = 10;

/// The required first argument, the drawing file.
void addDrawingFile(CLI::App& command, std::string& file);
/// --json: print one JSON document.
void addJsonFlag(CLI::App& command, bool& json);
/// --wait SECONDS, a number from 0 up, kDefaultWaitSeconds when not given.
void addWaitOption(CLI::App& command, double& seconds);
/// --base DIR: the folder relative paths are found from (link_check.h's baseFolderFor()).
void addBaseFolder(CLI::App& command, std::string& base);
