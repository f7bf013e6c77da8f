// Whole files as bytes, for tests that prepare and compare files.
#pragma once

#include <string>

/// The bytes of the file at `path` as they are; empty when it cannot be read.
std::string readBytes(const std::string& path);
/// Makes the file at `path` hold exactly `bytes`, replacing what it held. False when it cannot
/// be written.
bool writeBytes(const std::string& path, const std::string& bytes);
