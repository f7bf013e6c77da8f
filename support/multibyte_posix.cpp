// The multibyte helpers where the C runtime has none: a code page of our own for the process,
// single-byte unless a test switches on the double-byte code page 932.
#include "support/multibyte.h"


namespace {

int currentCodePage = kSingleByteCodePage;

bool isLeadByte(unsigned char byte) {
    return currentCodePage == kDoubleByteCodePage &&
           ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

}  // namespace

std::size_t multibyteCharacterLength(const char* text) {
    return isLeadByte(static_cast<unsigned char>(*text)) ? 2 : 1;
}

const char* multibyteNextCharacter(const char* text) {
    return text + multibyteCharacterLength(text);
}

int multibyteCodePage() { return currentCodePage; }

bool setMultibyteCodePage(int codePage) {
    if (codePage != kSingleByteCodePage && codePage != kDoubleByteCodePage) return false;
    currentCodePage = codePage;
    return true;
}
