// The host stand-in's test controls: failures injected into opens, closes, copies of extended
// data and heap allocations, the counts of an object's opens and closes, the application calls
// a linker received, and heaps found by name. The host library carries them, but no installed
// header declares them and no real host has them: only tests and benchmarks build against this
// header (the target oxhost_controls).
// Threads: as the object, linker or heap they are given: an object on its database's thread, a
// linker on the host's main thread, a heap from any thread.
#pragma once

#include <cstdint>

#include "host/db_object.h"
#include "host/dynamic_linker.h"
#include "host/export.h"
#include "host/heap.h"
#include "host/status.h"

/// Counts kept per object, for tests that show every open was closed.
struct OxDbOpenStats {
    std::int32_t opensForRead;   // successful opens for read or notify
    std::int32_t opensForWrite;  // successful opens for write
    std::int32_t closes;         // successful closes, injected failures included
    std::int32_t refusedOpens;   // opens that returned a status other than eOk
    std::int32_t readers;        // open for read now
    bool writer;                 // open for write now
};

/// Every open of `object` fails with `status` until it is set back to eOk.
OXHOST_API void oxdbSetOpenFailure(OxDbObject* object, Orma::ErrorStatus status);
/// Every close of `object` reports `status` until it is set back to eOk; such a close ends the
/// open all the same.
OXHOST_API void oxdbSetCloseFailure(OxDbObject* object, Orma::ErrorStatus status);
/// The counts of `object`'s opens and closes so far.
OXHOST_API OxDbOpenStats oxdbOpenStats(const OxDbObject* object);
/// While `failing`, every OxDbObject::extendedData call on `object` that has data to copy fails
/// as when memory runs out: it returns null, and oxdbExtendedDataOutOfMemory then answers true.
OXHOST_API void oxdbSetExtendedDataCopyFailure(OxDbObject* object, bool failing);

/// The application calls `linker` received (allowUnload and declareDrawingAware, whatever handle
/// they were given), oldest first: a letter each, 'U' for allowUnload and 'D' for
/// declareDrawingAware, so "UD" for a load that made both in that order; the latest 15 are
/// kept. Valid until the linker's next application call.
OXHOST_API const char* oxrxApplicationCalls(const OxRxDynamicLinker* linker);
/// Forgets the application calls `linker` received.
OXHOST_API void oxrxClearApplicationCalls(OxRxDynamicLinker* linker);

/// Makes the `nth` allocMem call of `heap` from now fail (1 is the next call); with
/// `andAllAfter`, that call and every later one fail. 0 ends injection.
OXHOST_API void oxutFailAllocation(OxHeap* heap, std::int64_t nth, bool andAllAfter = false);
/// allocMem calls of `heap` made since the last oxutFailAllocation, refused ones included.
OXHOST_API std::int64_t oxutAllocationCallsSinceInjection(const OxHeap* heap);
/// The live heap named `name` (null counts as ""), the one created last when several share the
/// name; null when there is none. For tests and benchmarks that watch a module's heap.
OXHOST_API OxHeap* oxutFindHeap(const char* name);
