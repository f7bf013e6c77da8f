// Symbol visibility of the host library. Everything a module or a host program may call is
// marked OXHOST_API; the rest of the host stays private to its shared library.
//
// A host library built with a list of its exports (OXHOST_EXPORTS_LISTED: a module-definition
// file on Windows, a version script elsewhere) exports what the list names and nothing else, so
// on Windows the marks export nothing there.
#pragma once

#if defined(_WIN32)
#  if defined(OXHOST_EXPORTS_LISTED)
#    define OXHOST_API
#  elif defined(OXHOST_BUILDING)
#    define OXHOST_API __declspec(dllexport)
#  else
#    define OXHOST_API __declspec(dllimport)
#  endif
#else
#  define OXHOST_API __attribute__((visibility("default")))
#endif
