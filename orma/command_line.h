// orma's arguments as the command-line parser must see them.
//
// Texts: arguments are UTF-8, the encoding of drawing files and of orma's output, on every
// platform. On Windows orma runs with UTF-8 as its process code page (its application manifest
// asks for it), and its arguments are taken from the wide command line and converted, so that
// no character is replaced on the way.
//
// Options: a value given with "=" is taken as given, also when it is empty ("--description="
// is an empty description, not a request for the next argument); an option that needs a value
// and is followed by nothing or by another option is refused with a message naming it, rather
// than taking that option as its value or failing on a later argument; an argument that reads as
// a negative number ("-1", "-0.5") is a value, since no option of orma looks like one, so that
// the option's own check names what it takes. Windows-style "/options" are not options:
// "/plans/a.json" is a path.
//
// Messages: every fault of a command line is said in orma's voice, "orma: ...", naming the
// command, the option and what it takes (usageMessage()): the parser's own texts never reach
// the user.
// Threads: the main thread, before anything else runs.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

/// The program's arguments without the program's name, as UTF-8 texts. False, with a message
/// naming the argument, for one that is not Unicode text (on Windows, an unpaired surrogate),
/// which UTF-8 cannot hold.
bool programArguments(int argc, char** argv, std::vector<std::string>& arguments, std::string& error);

/// Turns each "--name=" with nothing after the "=" into "--name" and an empty argument, so the
/// parser takes the empty value. False, with a message for usageError(): when an option of
/// `app` (or of the command given) that needs a value is the last argument or is followed by
/// an argument that starts with "-" and is not a negative number (such a value is written
/// "--name=VALUE"); when the first argument that is not an option, nor an option's value, names
/// no command of `app` (with the nearest command's name when one is near). Nothing after a "--"
/// is changed.
bool prepareArguments(const CLI::App& app, std::vector<std::string>& arguments, std::string& error);

/// Parses `arguments` (in order, without the program's name) with `app`, which must have been
/// set up with configureApp().
void parseArguments(CLI::App& app, std::vector<std::string> arguments);

/// Settings every command of orma shares: Windows-style options off, the options of orma
/// itself taken after the command's name too, and the parser's failures said by
/// usageMessage(). Call before adding commands, which take them on.
void configureApp(CLI::App& app);

/// The message of a command line that `root` (orma's app, parsed) refused with `error`, in
/// orma's voice: "orma: add needs --link NAME: ...", "orma: count: unknown option --one-only
/// ...", "orma: list: handles and --object cannot be given together", "orma: --at -1: not an
/// index ...". One line, ended by a line break; a value is shown escaped, a long one shortened.
std::string usageMessage(const CLI::App& root, const CLI::Error& error);
