// Reading a whole file into memory, for the loaders of the drawing library. Internal to it.
// Threads: any.
#pragma once

#include <string>

/// The bytes of the file at `path`. False, with `problem` ("cannot open: ...", "cannot read:
/// ..."), when it cannot be opened or read. Throws std::bad_alloc when memory runs out.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& problem);
