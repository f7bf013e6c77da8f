// Fuzz target: formatted assignment of SkString. The bytes become a format of literal text
// (double-byte characters too, in code page 932), "%%" and conversions the format scan knows,
// with flags, widths and precisions (written out or taken from '*' arguments) and any size
// letter the scan reads ('F', 'N', 'L', 'h', 'l'), each conversion with an argument of the type
// the scan gives it. The format is written into a string that is empty, the sole owner of a
// block (with room to spare or none), or the co-owner of a block.
//
// The text must be what an unbounded write gives of the same conversions spelt in the form
// every C runtime reads alike ("%s" and "%ls", "%c" and "%lc", "%d" and "%hd", "%f"), so that a
// size letter read otherwise than the scan reads it shows (up to the first zero byte, and empty
// when the runtime reports an error). The header must agree with the text, a co-owner must
// keep its text, formatting again into the block just made must allocate nothing, and no block
// may outlive the input. AddressSanitizer sees any write past a block, as the heap hands out
// blocks of exactly the size asked for.
//
// Not built: '#' and '0' where they are undefined, a precision on 'c' or 'p', and 'n'.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "shell/module_state.h"
#include "support/heap.h"
#include "support/multibyte.h"
#include "support/runtime_format.h"
#include "support/string.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif

namespace {

// Arguments a conversion takes, by the type the caller passes.
enum class Kind { kInt, kDouble, kNarrow, kWide };

struct Argument {
    explicit Argument(Kind of) : kind(of) {}
    Kind kind;
    int integer = 0;
    double real = 0;
    std::string narrow;
    std::wstring wide;
};

// A conversion letter with what may go with it. Its argument is the type the scan gives it: an
// int for the characters and integers, a double for the floating ones, a pointer for 'p', and
// a narrow or a wide text for 's' and 'S' as their size letter makes them.
struct Conversion {
    char letter;
    const char* flags;      // the flags defined for it
    bool precision;         // whether a precision is defined for it
};

constexpr Conversion kConversions[] = {
    {'d', "-+ 0", true},   {'i', "-+ 0", true},  {'o', "-+ 0#", true}, {'u', "-+ 0", true},
    {'x', "-+ 0#", true},  {'X', "-+ 0#", true}, {'c', "-", false},    {'C', "-", false},
    {'s', "-", true},      {'S', "-", true},     {'p', "-", false},    {'e', "-+ 0#", true},
    {'E', "-+ 0#", true},  {'f', "-+ 0#", true}, {'g', "-+ 0#", true}, {'G', "-+ 0#", true},
};
constexpr std::size_t kConversionCount = sizeof(kConversions) / sizeof(kConversions[0]);

// No size letter, or one of those the scan reads.
constexpr char kSizeLetters[] = {'\0', 'h', 'l', 'F', 'N', 'L'};

// Whether a text or character conversion is narrow with this size letter, as the scan reads it.
bool isNarrow(char letter, char size) {
    return (letter == 's' || letter == 'c') ? size != 'l' : size == 'h';
}

// The same conversion in the form every C runtime reads as the scan reads `size` with `letter`.
std::string portableForm(char letter, char size) {
    switch (letter) {
        case 's': case 'S': return isNarrow(letter, size) ? "s" : "ls";
        case 'c': case 'C': return isNarrow(letter, size) ? "c" : "lc";
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
            return size == 'h' ? std::string("h") + letter : std::string(1, letter);
        default: return std::string(1, letter);
    }
}

// Arguments per format; each further one multiplies the argument lists the dispatch below
// instantiates by four.
constexpr std::size_t kMostArguments = 5;
constexpr std::size_t kMostPieces = 10;

struct Plan {
    bool doubleByteCodePage = false;
    std::string format;     // what the string is given
    std::string reference;  // the same, in the portable form of each conversion
    std::vector<Argument> arguments;
};

Argument intArgument(int value) {
    Argument argument(Kind::kInt);
    argument.integer = value;
    return argument;
}

// Literal text: printable characters other than '%', bytes above 127, and in the double-byte
// code page whole two-byte characters (a lead byte and a trail byte that is neither '%' nor 0).
void addLiteral(FuzzInput& in, Plan& plan) {
    const int length = in.byte() % 8;
    std::string literal;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = in.byte();
        if (b < 0x80) {
            const char c = static_cast<char>(0x20 + b % 0x5F);
            literal += c == '%' ? '_' : c;
            continue;
        }
        literal += static_cast<char>(b);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (plan.doubleByteCodePage && lead) {
            const std::uint8_t t = in.byte();
            literal += static_cast<char>(t % 2 == 0 ? 0x40 + t % 0x3F : 0x80 + t % 0x7D);
        }
    }
    plan.format += literal;
    plan.reference += literal;
}

// A width or precision from the argument list: negative ones included, which the scan does not
// foresee and the writer reads as "left-justified" and "none".
int starValue(FuzzInput& in) { return static_cast<std::int8_t>(in.byte()) * 3; }

// One conversion, when its arguments still fit; false otherwise.
bool addConversion(FuzzInput& in, Plan& plan) {
    const Conversion& conversion = kConversions[in.byte() % kConversionCount];
    std::vector<Argument> arguments;
    std::string written = "%";

    const std::uint8_t flagBits = in.byte();
    for (std::size_t i = 0; conversion.flags[i] != '\0'; ++i) {
        if (flagBits & (1u << i)) written += conversion.flags[i];
    }
    switch (in.byte() % 4) {
        case 0: break;
        case 1:
            written += '*';
            arguments.push_back(intArgument(starValue(in)));
            break;
        case 2: written += std::to_string(1 + in.byte() % 20); break;
        default: written += std::to_string(1 + in.byte() % 400); break;
    }
    if (conversion.precision) {
        switch (in.byte() % 5) {
            case 0: case 1: break;
            case 2: written += '.'; break;
            case 3:
                written += ".*";
                arguments.push_back(intArgument(starValue(in)));
                break;
            default: written += "." + std::to_string(in.byte() % 150); break;
        }
    }
    const char letter = conversion.letter;
    const char size = kSizeLetters[in.byte() % sizeof(kSizeLetters)];
    std::string reference = written + portableForm(letter, size);
    if (size != '\0') written += size;
    written += letter;

    Kind kind = Kind::kInt;
    switch (letter) {
        case 's': case 'S': kind = isNarrow(letter, size) ? Kind::kNarrow : Kind::kWide; break;
        case 'p': kind = Kind::kNarrow; break;
        case 'e': case 'E': case 'f': case 'g': case 'G': kind = Kind::kDouble; break;
        default: break;
    }
    Argument value(kind);
    switch (kind) {
        case Kind::kInt:
            value.integer = letter == 'c' || letter == 'C' ? in.byte() : in.value<std::int32_t>();
            break;
        case Kind::kDouble: value.real = in.value<double>(); break;
        case Kind::kNarrow: value.narrow = in.text(40, '.'); break;
        case Kind::kWide: {
            const int length = in.byte() % 24;
            for (int i = 0; i < length; ++i) value.wide += static_cast<wchar_t>(1 + in.byte() % 255);
            break;
        }
    }
    arguments.push_back(value);

    if (plan.arguments.size() + arguments.size() > kMostArguments) return false;
    plan.format += written;
    plan.reference += reference;
    plan.arguments.insert(plan.arguments.end(), arguments.begin(), arguments.end());
    return true;
}

Plan makePlan(FuzzInput& in, std::uint8_t settings) {
    Plan plan;
    plan.doubleByteCodePage = (settings & 0x10) != 0;
    for (std::size_t piece = 0; piece < kMostPieces && !in.empty(); ++piece) {
        switch (in.byte() % 4) {
            case 0: addLiteral(in, plan); break;
            case 1:
                plan.format += "%%";
                plan.reference += "%%";
                break;
            default:
                if (!addConversion(in, plan)) return plan;
                break;
        }
    }
    return plan;
}

// The unbounded write of `format` with the C runtime's writer that the string ends in: its text
// up to the first zero byte, and the writer's result.
int referenceFormat(std::string& text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int needed = runtimeFormat(nullptr, 0, format, arguments);
    text.clear();
    if (needed >= 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        runtimeFormat(buffer.data(), buffer.size(), format, arguments);
        text = buffer.data();
    }
    va_end(arguments);
    return needed;
}

// Where a call with the plan's arguments goes: into a string, or into the reference write.
struct Call {
    const char* format;
    SkString* target;        // formatted when not null
    std::string* reference;  // otherwise written here
    int* referenceResult;
};

template <class... Values>
void call(const Call& c, Values... values) {
    if (c.target != nullptr) {
        c.target->assignFormatted(c.format, values...);
    } else {
        *c.referenceResult = referenceFormat(*c.reference, c.format, values...);
    }
}

// Calls with the plan's arguments as a real argument list of their types, one instantiation per
// sequence of kinds.
template <class... Values>
void dispatch(const Plan& plan, const Call& c, std::size_t next, Values... values) {
    if constexpr (sizeof...(Values) < kMostArguments) {
        if (next < plan.arguments.size()) {
            const Argument& a = plan.arguments[next];
            switch (a.kind) {
                case Kind::kInt: return dispatch(plan, c, next + 1, values..., a.integer);
                case Kind::kDouble: return dispatch(plan, c, next + 1, values..., a.real);
                case Kind::kNarrow: return dispatch(plan, c, next + 1, values..., a.narrow.c_str());
                case Kind::kWide: return dispatch(plan, c, next + 1, values..., a.wide.c_str());
            }
        }
    }
    call(c, values...);
}

void expectWellFormed(const SkString& string, const char* state) {
    const SkStringData* header = string.data();
    FUZZ_CHECK(header->textLength == static_cast<std::int32_t>(std::strlen(string.text())), state);
    FUZZ_CHECK(header->textLength <= header->capacity, state);
    FUZZ_CHECK(SkString::isSharedEmpty(header) || header->refCount >= 1, state);
}

void formatInto(SkString& target, const Plan& plan, const std::string& expected, const char* state) {
    dispatch(plan, Call{plan.format.c_str(), &target, nullptr, nullptr}, 0);
    FUZZ_CHECK(expected == target.text(), std::string(state) + ": format \"" + plan.format +
                                              "\" gave \"" + target.text() + "\", expected \"" +
                                              expected + "\"");
    expectWellFormed(target, state);
    FUZZ_CHECK(!target.isShared(), std::string(state) + ": a formatted string owns its block alone");
}

void run(FuzzInput& in) {
    const std::uint8_t settings = in.byte();
    const std::string earlier = in.text(60);  // the text the string holds before, if any
    const Plan plan = makePlan(in, settings);

    std::string expected;
    int referenceResult = 0;
    dispatch(plan, Call{plan.reference.c_str(), nullptr, &expected, &referenceResult}, 0);
    if (referenceResult < 0) expected.clear();  // output the runtime cannot produce

    SkString target;
    SkString coOwner;
    const char* state = "empty";
    switch (settings % 4) {
        case 0: break;
        case 1:
            state = "sole owner";
            target = earlier.c_str();
            break;
        case 2:
            state = "sole owner of a block with room";
            target = (earlier + earlier + earlier).c_str();
            target = "";
            break;
        default:
            state = "co-owner";
            coOwner = earlier.c_str();
            target = coOwner;
            break;
    }
    formatInto(target, plan, expected, state);
    FUZZ_CHECK(coOwner.text() == earlier || settings % 4 != 3, "the co-owner kept its text");
    expectWellFormed(coOwner, "the co-owner");

    const HeapWatch again(skHeap);
    formatInto(target, plan, expected, "formatted again");
    FUZZ_CHECK(again.allocations() == 0, "formatting into a block of its size allocates nothing");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    moduleStateAttach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const HeapWatch watch(skHeap);
    const bool doubleByte = size > 0 && (data[0] & 0x10) != 0;
    if (doubleByte) FUZZ_CHECK(setMultibyteCodePage(kDoubleByteCodePage), "code page 932");
    run(in);
    if (doubleByte) (void)setMultibyteCodePage(kSingleByteCodePage);
    watch.check("an input");
    return 0;
}
