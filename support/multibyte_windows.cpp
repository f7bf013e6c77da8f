// The multibyte helpers on Windows: the C runtime's own, which follow the code page set by
// _setmbcp (by default the one of the process's locale), and lstrlenA.
#include "support/multibyte.h"

#include <mbctype.h>
#include <mbstring.h>
#include <windows.h>

namespace {

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

}  // namespace

std::size_t multibyteCharacterLength(const char* text) { return _mbclen(bytes(text)); }

const char* multibyteNextCharacter(const char* text) {
    return reinterpret_cast<const char*>(_mbsinc(bytes(text)));
}

// lstrlenA gives 0 for null and counts in an int, which is 32 bits here.
std::int32_t textByteLength(const char* text) { return lstrlenA(text); }

int multibyteCodePage() { return _getmbcp(); }

bool setMultibyteCodePage(int codePage) { return _setmbcp(codePage) == 0; }
