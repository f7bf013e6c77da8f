// Symbol visibility of the host library. Everything a module or a host program may call is
// marked OXHOST_API; the rest of the host stays private to its shared library.
#pragma once

#if defined(_WIN32)
#  if defined(OXHOST_BUILDING)
#    define OXHOST_API __declspec(dllexport)
#  else
#    define OXHOST_API __declspec(dllimport)
#  endif
#else
#  define OXHOST_API __attribute__((visibility("default")))
#endif
