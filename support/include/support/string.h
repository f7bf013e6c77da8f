// SkString: the module's text type. An 8-bit text in the process code page, reference-counted
// and copied on write. Every text the hyperlink model stores is one.
//
// A string is one pointer, `chars`, to the first character of a zero-terminated text. The
// header of its block (SkStringData) lies directly before that character. A block is one
// allocation from skHeap of exactly the header plus capacity + 1 bytes; strings that share it
// count it in refCount, and the last to let go returns it to skHeap. A string that holds no
// block points at the shared empty representation, which is never counted, written or freed.
//
// Ownership: text() is borrowed, valid until this string is next changed or destroyed.
// Threads: strings that share a block may be copied, assigned and destroyed on different
// threads (the count changes atomically, and a block is freed on the value the decrement
// returned). One SkString object must not be touched by two threads when one of them
// changes it.
// Memory: when skHeap cannot supply a block, the operation that needed it leaves the string
// as it was. The one exception is a formatted output longer than the format scan's estimate
// whose second, larger block cannot be had: the string then keeps the output cut at the
// block it reserved. A text of more than 2^31 - 1 bytes cannot be had either.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

/// The header of a text block.
struct SkStringData {
    std::int32_t refCount;    // strings pointing into the block; -1 only on the shared empty
    std::int32_t textLength;  // bytes of text before the terminating zero
    std::int32_t capacity;    // bytes of text the block can hold, the terminating zero aside

    char* text() { return reinterpret_cast<char*>(this + 1); }
    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
};

static_assert(sizeof(SkStringData) == 12, "the header is three 32-bit fields");
static_assert(offsetof(SkStringData, refCount) == 0, "layout: refCount first");
static_assert(offsetof(SkStringData, textLength) == 4, "layout: textLength second");
static_assert(offsetof(SkStringData, capacity) == 8, "layout: capacity third");

class SkString {
public:
    /// Empty, holding no block.
    SkString();
    /// Empty, then assigned `text`; null counts as "".
    SkString(const char* text);  // NOLINT(google-explicit-constructor): texts convert
    /// Shares `other`'s block, as assignment from a string does.
    SkString(const SkString& other);
    ~SkString();

    /// Replaces the text with a copy of `text` (null counts as ""). A block owned alone is
    /// reused when the text fits; `text` may point into this string's own text.
    SkString& operator=(const char* text);
    /// The same assignment, telling whether it happened: false, with the string as it was, when
    /// skHeap cannot supply the block the text needs.
    bool assign(const char* text);
    /// Shares `other`'s block (no characters copied); an `other` on the shared empty
    /// representation empties this string in place, as assigning "" does.
    SkString& operator=(const SkString& other);

    bool isEmpty() const { return header()->textLength == 0; }
    /// The zero-terminated text; never null.
    const char* text() const { return chars; }

    /// Replaces the text with printf-style output of `format` and its arguments, sized by a
    /// scan of the format before the write (support/format_estimate.h). The writer reads the
    /// format as the scan does, on every platform: the size letters 'F', 'N' and 'L' change
    /// nothing, 'h' makes a text or character narrow and 'l' wide ('S' and 'C' are wide
    /// without a letter), and the numeric conversions take an int ('h' still prints it as a
    /// short) or a double. Forms the scan does not know are the C runtime's (the writer is
    /// support/runtime_format.h). The output ends at its first zero byte. The write
    /// never passes the block: output longer than the scan foresaw is written again into a
    /// block of its length. `format` is not null, and no argument points into this string's
    /// own text. Output the C runtime cannot produce (it reports an error) gives the empty
    /// text.
    /// The format is checked at compile time only where the compiler knows this reading (the
    /// Windows runtime's, ms_printf); the C library's checker elsewhere would read it otherwise.
    void assignFormatted(const char* format, ...)
#if defined(__MINGW32__) && defined(__GNUC__) && !defined(__clang__)
        __attribute__((format(ms_printf, 2, 3)))
#endif
        ;
    /// The same, for an argument list the caller has started; the list is not consumed.
    void assignFormattedList(const char* format, va_list arguments);

    /// The header of this string's block (the shared empty one when it holds none).
    const SkStringData* data() const { return header(); }
    /// True while another string shares this string's block. Reads the count atomically, so
    /// a co-owner may be let go of on another thread meanwhile.
    bool isShared() const;
    /// True for the shared empty representation, recognised by its values (refCount -1,
    /// textLength 0, capacity 0).
    static bool isSharedEmpty(const SkStringData* header);
    /// The shared empty representation.
    static const SkStringData* sharedEmptyData();

private:
    SkStringData* header() const { return reinterpret_cast<SkStringData*>(chars) - 1; }

    /// Points the string at a new block for `length` characters (the shared empty one for 0),
    /// with textLength `length` and a zero byte at `length`; false when skHeap cannot supply it,
    /// leaving the string as it was. Does not let go of the old block: the caller does.
    bool allocateBuffer(std::int32_t length);
    /// Lets go of the block and points at the shared empty representation.
    void dropBuffer();
    /// Lowers the count of `header`'s block and frees it when the decrement gives 0 or less.
    static void releaseData(SkStringData* header);
    /// Makes the string hold `length` characters writable: a new block when the block is shared
    /// or too small. False, with the string unchanged, when no block can be had. A block given
    /// up is not let go of yet: it is `*previous` (else null), and the caller releases it
    /// (releaseData) once it has read what it needs from it.
    bool prepareOverwrite(std::int32_t length, SkStringData** previous);
    /// Stores `length` bytes from `source` as the text. False when no block can be had.
    bool assignCharacters(std::int32_t length, const char* source);
    /// A writable text of at least `minimumLength` characters holding the current text; null,
    /// with the string unchanged, when no block can be had. When the string is left on the
    /// shared empty representation (nothing to hold), nothing may be written.
    char* reserveForWrite(std::int32_t minimumLength);
    /// Ends a direct write: `newLength` bytes are the text; -1 measures up to the first zero
    /// (the block's last byte is made zero first). `newLength` is -1 or 0 to capacity.
    void endWrite(std::int32_t newLength);
    /// Gives the string a block of its own when the block is shared. False when no block can be
    /// had.
    bool makeUnique();
    /// 0 for null, else the bytes before the first zero byte; -1 for a text longer than a
    /// string can hold.
    static std::int32_t lengthOf(const char* text);

    char* chars;
};

static_assert(sizeof(SkString) == sizeof(char*), "a string is one pointer wide");
