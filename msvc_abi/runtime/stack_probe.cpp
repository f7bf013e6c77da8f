// The stack probe (symbol ___chkstk_ms) that mingw-w64's C99 printf in libmingwex.a, compiled
// by GCC, calls before it takes more than a page of stack: it touches every page from the
// current top down to the new one, so that the guard page is met in order and the stack grows.
// On entry eax holds the number of bytes about to be taken; every register is left as it was.
extern "C" __attribute__((naked)) void __chkstk_ms() {
    asm volatile(
        "pushl %ecx\n\t"
        "pushl %eax\n\t"
        "leal 12(%esp), %ecx\n\t"  // the caller's stack top: above the return address and the two saves
        "1:\n\t"
        "cmpl $0x1000, %eax\n\t"
        "jb 2f\n\t"
        "subl $0x1000, %ecx\n\t"
        "orl $0, (%ecx)\n\t"
        "subl $0x1000, %eax\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "subl %eax, %ecx\n\t"
        "orl $0, (%ecx)\n\t"
        "popl %eax\n\t"
        "popl %ecx\n\t"
        "ret");
}
