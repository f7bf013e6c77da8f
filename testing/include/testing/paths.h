// Where the test programs find what the build put beside them.
#pragma once

#include <string>

/// The folder of the running program, with a trailing separator.
std::string programDirectory();
/// The hyperlink module built beside the running program.
std::string builtModulePath();
/// A file name beside the running program, with the platform's shared-library suffix added
/// (".dll" or ".so").
std::string besideProgram(const std::string& libraryStem);
/// `stem` with this process's id appended ("stem_1234"): a name for a scratch folder that test
/// programs running at once, of this build or of another, never share.
std::string perProcessName(const std::string& stem);
