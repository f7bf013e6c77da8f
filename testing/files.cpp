/*
 * Reads and writes whole files through binary streams, so that no newline is translated.
 */
#include "testing/files.h"

#include <fstream>
#include <iterator>

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closed before the test, so that a failed flush counts.
    out.close();
    return static_cast<bool>(out);
}
