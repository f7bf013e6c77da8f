// Printing to the host's command line, and the fatal stop.
#pragma once

#include "host/export.h"

/// Formats like printf and writes the text to the host's command line: standard output, or
/// the print sink when one is set. Returns the number of bytes written; -1, and nothing
/// written, for a null format or one the runtime cannot apply, and for a text of 256 bytes or
/// more when memory runs out. Shorter texts need no memory.
OXHOST_API int oxutPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/// Where the host's command-line text goes instead of standard output. A host program (or a
/// test) sets one to capture what modules print. The sink is called once per oxutPrintf call
/// with the formatted text. Null restores standard output. Returns the previous sink and,
/// through `previousContext`, its context (when not null).
using OxPrintSink = void (*)(const char* text, void* context);
OXHOST_API OxPrintSink oxutSetPrintSink(OxPrintSink sink, void* context,
                                        void** previousContext = nullptr);

/// Stops the host: writes "fatal: " and the formatted text to standard error and aborts.
[[noreturn]] OXHOST_API void oxrx_abort(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
