// What a Microsoft toolchain's start-up code does for C++ in every program and library of this
// build: run the initializers the compiler files in the .CRT$XC sections (static objects with
// dynamic initialisation, and the registration of static destructors), and keep the functions
// registered with atexit to run them at the end, newest first.
//
// Each program and each library links its own copy, so a library's exit functions run when it
// is unloaded, not at process exit after its code is gone.
// Threads: atexit may be called from any thread; the two runs happen in the entry code only.
#pragma once

/// Runs the .CRT$XC initializers of this image, in the order the linker placed them.
void runStaticInitializers();
/// Runs and forgets the functions registered with atexit, newest first.
void runExitFunctions();

extern "C" {
/// Registers `function` to run at the end of this image: when a program's main returns, when
/// a library is unloaded. 0, or -1 when there is no memory for the entry.
int __cdecl atexit(void(__cdecl* function)(void));
}
