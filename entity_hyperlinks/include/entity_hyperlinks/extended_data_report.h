// Whether the host can tell an extended-data copy that failed for want of memory from an object
// that holds no data for the application asked for. Every host answers both with a null copy;
// some hosts (the stand-in among them) also answer, through oxdbExtendedDataOutOfMemory, which
// of the two the latest copy on the thread was. A host need not have that function, so the
// module never imports it: findExtendedDataReport looks it up by name in the image that exports
// the host's functions, and with a host that has none every null copy means "no data".
//
// Threads: findExtendedDataReport and forgetExtendedDataReport run while no operation does (when
// the module's state is set up and torn down); lastCopyRanOutOfMemory on any thread, about that
// thread's latest copy.
#pragma once

/// Looks the host's report of failed copies up, replacing what an earlier call found.
void findExtendedDataReport();
/// Does without it from now on, as with a host that has none.
void forgetExtendedDataReport();
/// True when the host offers the report (findExtendedDataReport found it).
bool hostReportsFailedCopies();
/// True when the host reports that the latest OxDbObject::extendedData call on this thread
/// returned null because memory ran out; false when it had nothing to copy, and always false
/// with a host that offers no report.
bool lastCopyRanOutOfMemory();
