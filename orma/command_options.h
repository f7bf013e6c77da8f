// The options many of orma's commands take, declared alike in each: the drawing file, --json,
// --wait and --base; and the checks of values that the command line's parser makes as it reads
// them: an index, a number of seconds, a text that is UTF-8.
// Threads: the main thread only.
#pragma once

#include <cstddef>
#include <string>

#include <CLI/CLI.hpp>

/// How long a command that saves waits, by default, while another process saves the same file.
constexpr double kDefaultWaitSeconds = 10;

/// The required first argument, the drawing file.
void addDrawingFile(CLI::App& command, std::string& file);
/// --json: print one JSON document.
void addJsonFlag(CLI::App& command, bool& json);
/// --wait SECONDS, a number from 0 up (secondsValue()), kDefaultWaitSeconds when not given.
void addWaitOption(CLI::App& command, double& seconds);
/// --base DIR: the folder relative paths are found from (link_check.h's baseFolderFor()).
void addBaseFolder(CLI::App& command, std::string& base);

// The checks below refuse a value with a message that starts with the value as given (escaped
// for the terminal, a long one shortened), followed by what the option takes; the parser's
// error names the option before it, and command_line.h's usageMessage() makes that
// "orma: --at -1: not an index (a whole number from 0)".

/// An index: decimal digits only, 0 to the largest 32-bit count, so that the parser's
/// conversion to std::int32_t cannot fail.
CLI::Validator indexValue();
/// A number of seconds: decimal digits with an optional fraction ("10", "0.5", ".5"), finite;
/// no sign, exponent, "nan" or "inf".
CLI::Validator secondsValue();
/// A count of `what` (e.g. "jobs"): decimal digits only, from `lowest` to `highest`.
CLI::Validator countValue(std::size_t lowest, std::size_t highest, const char* what);
/// A number of seconds as secondsValue() takes it, from `lowest` to `highest`.
CLI::Validator secondsValue(double lowest, double highest);
/// A text for a drawing: well-formed UTF-8, the encoding every text of a drawing has.
CLI::Validator utf8Text();
