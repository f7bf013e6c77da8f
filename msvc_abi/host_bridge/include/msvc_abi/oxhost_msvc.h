/* oxhost_msvc: the host as modules built in the C++ ABI of Microsoft's compiler see it. Its C++
 * face is the host's own headers (host/runtime.h, host/database.h); these two C functions are for
 * C callers that hold host objects of the C interface (host_c/oxhost_c.h) and must hand
 * them to code of this ABI, or the other way round.
 * Threads: as the C interface's pairs, any thread. */
#ifndef OXHOST_MSVC_H
#define OXHOST_MSVC_H

#include "host_c/oxhost_c.h"

#if defined(OXHOST_EXPORTS_LISTED)
#define OXHOST_MSVC_API
#elif defined(OXHOST_BUILDING)
#define OXHOST_MSVC_API __declspec(dllexport)
#else
#define OXHOST_MSVC_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The object callers of this ABI pass where the host's classes take `host` (an OxRxObject* of
 * this ABI): its view, made on first use, or the object of this ABI a foreign object shows. Null
 * for null, or when memory runs out. */
OXHOST_MSVC_API void* oxmsViewOf(OxcObject* host);
/** The host object that `object`, an OxRxObject* of this ABI, stands for (a foreign object for
 * one of this side's own classes, made on first use). Null for null. */
OXHOST_MSVC_API OxcObject* oxmsHostObjectOf(const void* object);

#ifdef __cplusplus
}
#endif

#endif /* OXHOST_MSVC_H */
