/*
 * Makes texts fit for one-line messages by passing each byte through a single escaping helper; the
 * two public functions differ in whether quotes and backslashes are escaped and quotes put around
 * the result.
 */
#include "text/message_text.h"

namespace {

// Appends `c`, escaped when it is a control byte; quotes and backslashes too when `quoting`.
void appendEscaped(std::string& out, char c, bool quoting) {
    static const char kHex[] = "0123456789abcdef";
    // Where char is signed, bytes from 0x80 up would compare as negative and be escaped as control
    // bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (quoting && (c == '"' || c == '\\')) {
        out += '\\';
        out += c;
    } else if (c == '\n') {
        out += "\\n";
    } else if (c == '\t') {
        out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    } else {
        out += c;
    }
}

}  // namespace

std::string quotedText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) appendEscaped(quoted, c, true);
    return quoted + "\"";
}

std::string printablePath(const std::string& path) {
    std::string out;
    for (const char c : path) appendEscaped(out, c, false);
    return out;
}
