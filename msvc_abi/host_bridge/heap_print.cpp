// The host's heaps, printing, fatal stop and status names in this ABI.
#include <cstdarg>
#include <cstdio>
#include <new>

#include "host_controls/controls.h"
#include "views.h"

namespace {

OxcHeap* twin(OxHeap::Impl* m) { return reinterpret_cast<OxcHeap*>(m); }

// Formats as the host does: with mingw-w64's C99 printf, which the host's own formatting is.
bool format(char* buffer, std::size_t size, int& length, const char* text, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    length = __mingw_vsnprintf(buffer, size, text, copy);
    va_end(copy);
    return length >= 0;
}

// Calls `use` with the text `format` and `arguments` give; false when they give none.
template <class Use>
bool withFormatted(const char* text, va_list arguments, Use use) {
    if (text == nullptr) return false;
    char small[256];
    int length = 0;
    if (!format(small, sizeof small, length, text, arguments)) return false;
    if (static_cast<std::size_t>(length) < sizeof small) {
        use(small);
        return true;
    }
    char* const large = new (std::nothrow) char[static_cast<std::size_t>(length) + 1];
    if (large == nullptr) return false;
    const bool formatted = format(large, static_cast<std::size_t>(length) + 1, length, text, arguments);
    if (formatted) use(large);
    delete[] large;
    return formatted;
}

}  // namespace

// --- OxHeap ----------------------------------------------------------------------------------
// `m` holds the host's heap.

OxHeap::OxHeap(const char* name) : m(static_cast<Impl*>(bridge::takeAdoptedHost())) {
    if (m != nullptr) return;  // a view of a heap the host has
    OxcHeap* const made = oxcNewHeap(name);
    if (made == nullptr) oxcAbort("the host could not make a heap");
    m = reinterpret_cast<Impl*>(made);
    oxcPair(made, this, kOxcHeapPair);
}
OxHeap::~OxHeap() {
    oxcForgetView(this);
    oxcDeleteHeap(twin(m));
}
void* OxHeap::allocMem(std::uint32_t size) { return oxcHeapAllocMem(twin(m), size); }
int OxHeap::freeMem(void* block) { return oxcHeapFreeMem(twin(m), block); }
const char* OxHeap::name() const { return oxcHeapName(twin(m)); }
OxHeap::Stats OxHeap::stats() const {
    static_assert(sizeof(OxcHeapStats) == sizeof(Stats), "the heap's statistics, field for field");
    OxcHeapStats now;
    oxcHeapStats(twin(m), &now);
    return Stats{now.liveBlocks, now.liveBytes, now.allocations, now.frees, now.refusedAllocations, now.badFrees};
}

// --- Test controls (host_controls/controls.h) -----------------------------------------------------

// This side's inside of a heap: the host's heap, which `m` points at.
struct OxHeap::Impl {
    static OxcHeap* hostOf(const OxHeap* heap) { return twin(heap->m); }
};

void oxutFailAllocation(OxHeap* heap, std::int64_t nth, bool andAllAfter) {
    oxcHeapFailAllocation(OxHeap::Impl::hostOf(heap), nth, andAllAfter);
}
std::int64_t oxutAllocationCallsSinceInjection(const OxHeap* heap) {
    return oxcHeapAllocationCallsSinceInjection(OxHeap::Impl::hostOf(heap));
}
OxHeap* oxutFindHeap(const char* name) { return bridge::viewOf(oxcFindHeap(name)); }

// --- Printing, the fatal stop, statuses --------------------------------------------------------

int oxutPrintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int printed = -1;
    withFormatted(format, arguments, [&printed](const char* text) { printed = oxcPrintText(text); });
    va_end(arguments);
    return printed;
}

OxPrintSink oxutSetPrintSink(OxPrintSink sink, void* context, void** previousContext) {
    return oxcSetPrintSink(sink, context, previousContext);
}

void oxrx_abort(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    withFormatted(format, arguments, [](const char* text) { oxcAbort(text); });
    va_end(arguments);
    oxcAbort(nullptr);
}

const char* Orma::statusName(Orma::ErrorStatus status) { return oxcStatusName(status); }
