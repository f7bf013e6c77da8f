#include "static_init.h"

#include <cstdlib>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

using ExitFunction = void(__cdecl*)(void);
using Initializer = void(__cdecl*)(void);

// The linker sorts the .CRT$XC* sections by their suffix and places them one after another, so
// these two bracket every initializer the compiler filed under .CRT$XCU (and the other
// suffixes). Entries may be padded with nulls.
#pragma section(".CRT$XCA", read)
__declspec(allocate(".CRT$XCA")) const Initializer firstInitializer = nullptr;
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCZ")) const Initializer lastInitializer = nullptr;

namespace {

struct ExitEntry {
    ExitFunction function;
    ExitEntry* next;
};

// The newest entry first. Pushed with a compare-exchange, so that registrations from several
// threads cannot lose one another.
ExitEntry* volatile exitEntries = nullptr;

}  // namespace

void runStaticInitializers() {
    // The two bounds are separate objects to the compiler; the empty asm keeps it from reasoning
    // about the distance between them.
    const Initializer* at = &firstInitializer + 1;
    const Initializer* end = &lastInitializer;
    asm("" : "+r"(at), "+r"(end));
    for (; at < end; ++at) {
        if (*at != nullptr) (*at)();
    }
}

void runExitFunctions() {
    // An exit function may register another one; it runs too, before the older ones.
    for (;;) {
        ExitEntry* entry = static_cast<ExitEntry*>(
            InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&exitEntries), nullptr));
        if (entry == nullptr) return;
        while (entry != nullptr) {
            ExitEntry* const next = entry->next;
            entry->function();
            std::free(entry);
            entry = next;
        }
    }
}

int __cdecl atexit(ExitFunction function) {
    auto* entry = static_cast<ExitEntry*>(std::malloc(sizeof(ExitEntry)));
    if (entry == nullptr) return -1;
    entry->function = function;
    ExitEntry* seen = exitEntries;
    for (;;) {
        entry->next = seen;
        ExitEntry* const was = static_cast<ExitEntry*>(InterlockedCompareExchangePointer(
            reinterpret_cast<PVOID volatile*>(&exitEntries), entry, seen));
        if (was == seen) return 0;
        seen = was;
    }
}
