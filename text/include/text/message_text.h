// Texts of files and file names as messages show them: one line, with nothing a terminal would
// act on. Quotes, backslashes and control bytes are escaped; other bytes are kept as they are.
#pragma once

#include <string>

/// `text` in double quotes, escaped: "a\"b", "line\nbreak", "\x1b[31m".
std::string quotedText(const std::string& text);
/// A file name as given, with control bytes escaped as in quotedText() and no quotes added, so
/// that an ordinary name reads exactly as the user typed it.
std::string printablePath(const std::string& path);
