// The global operator new and delete on the C runtime's malloc and free, and std::nothrow: the
// C++ runtime's share of them, which this target has no library for. Allocation failures are
// the caller's to handle with the nothrow forms; the plain forms cannot throw here and stop the
// program instead.
#include <cstdio>
#include <cstdlib>
#include <new>

namespace std {
const nothrow_t nothrow{};
}  // namespace std

namespace {

void* allocate(std::size_t size) { return std::malloc(size != 0 ? size : 1); }

void* allocateOrStop(std::size_t size) {
    void* block = allocate(size);
    if (block == nullptr) {
        std::fputs("out of memory in operator new\n", stderr);
        std::abort();
    }
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrStop(size); }
void* operator new[](std::size_t size) { return allocateOrStop(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// The entry of a pure virtual function in an abstract class's table: reached only by a call
// during construction or destruction, which is a fault of the program.
extern "C" int __cdecl _purecall() {
    std::fputs("pure virtual function called\n", stderr);
    std::abort();
}
