// skHeap: the module's private heap, named "Smallkit". It holds every block of string text
// and nothing else. It lives from the module's process attach to its process detach, where
// the module state (shell/module_state.h) constructs and destroys it on purpose, after every
// string of module lifetime has let go of its block.
#pragma once

#include "host/heap.h"

/// The heap; usable only between skHeapConstruct and skHeapDestroy.
extern OxHeap& skHeap;

/// The heap's name, as the host lists it.
constexpr const char* kSkHeapName = "Smallkit";

/// Constructs skHeap in its static storage. Called once, at process attach.
void skHeapConstruct();
/// Destroys skHeap. Called once, at process detach, after the strings have let go.
void skHeapDestroy();
