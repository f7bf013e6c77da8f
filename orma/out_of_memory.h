// How orma ends when memory runs out anywhere but inside a module operation (which reports
// eOutOfMemory as its status): "orma: out of memory" on standard error, nothing on standard
// output, exit status 2. A failed allocation reaches main as std::bad_alloc, whose one guard
// ends orma here. Nothing on this road allocates.
// Threads: the main thread only.
#pragma once

/// Call first in main, before anything is printed. Holds back what orma prints on standard
/// output, in a buffer of static storage, until orma ends normally, so that a failure met
/// while printing leaves standard output empty (output longer than the buffer goes out as the
/// buffer fills). And a std::bad_alloc that ends the program where no handler can catch it
/// (thrown by a destructor, or through a function that may not throw) ends it as
/// exitOutOfMemory does, not with an abort.
void prepareForOutOfMemory();

/// Drops the standard output held back, writes "orma: out of memory" and a line break to
/// standard error without allocating, and ends the process with exit status 2 at once.
[[noreturn]] void exitOutOfMemory();
