// Fuzz target: formatted assignment of SkString. The bytes become a format of literal text
// (double-byte characters too, in code page 932), "%%" and conversions the format scan knows,
// with flags, widths and precisions (written out or taken from '*' arguments) and size letters,
// each conversion with an argument of its type. The format is written into a string that is
// empty, the sole owner of a block (with room to spare or none), or the co-owner of a block.
//
// The text must be what an unbounded write of the same format gives (up to its first zero byte,
// and empty when the runtime reports an error), the header must agree with it, a co-owner must
// keep its text, formatting again into the block just made must allocate nothing, and no block
// may outlive the input. AddressSanitizer sees any write past a block, as the heap hands out
// blocks of exactly the size asked for.
//
// Only conversions whose meaning the Windows runtime and the GNU one share are built: no 'C',
// 'S', 'F', 'N' or 'L', no 'l' on integers (long differs in width), '#' and '0' only where
// they are defined, no precision on 'c' or 'p', and no 'n'.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "module/module_state.h"
#include "support/heap.h"
#include "support/multibyte.h"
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

// A conversion letter with what may go with it.
struct Conversion {
    char letter;
    Kind value;
    const char* flags;      // the flags defined for it
    bool precision;         // whether a precision is defined for it
    const char* modifiers;  // size letters that may precede it ("" for none)
};

// 'p' takes a pointer to void; a pointer to char has the same representation and is the
// argument the standard allows in its place.
constexpr Conversion kConversions[] = {
    {'d', Kind::kInt, "-+ 0", true, "h"},     {'i', Kind::kInt, "-+ 0", true, "h"},
    {'o', Kind::kInt, "-+ 0#", true, "h"},    {'u', Kind::kInt, "-+ 0", true, "h"},
    {'x', Kind::kInt, "-+ 0#", true, "h"},    {'X', Kind::kInt, "-+ 0#", true, "h"},
    {'c', Kind::kInt, "-", false, "l"},       {'s', Kind::kNarrow, "-", true, "h"},
    {'s', Kind::kWide, "-", true, "l"},       {'p', Kind::kNarrow, "-", false, ""},
    {'e', Kind::kDouble, "-+ 0#", true, ""},  {'E', Kind::kDouble, "-+ 0#", true, ""},
    {'f', Kind::kDouble, "-+ 0#", true, ""},  {'g', Kind::kDouble, "-+ 0#", true, ""},
    {'G', Kind::kDouble, "-+ 0#", true, ""},
};
constexpr std::size_t kConversionCount = sizeof(kConversions) / sizeof(kConversions[0]);

// Arguments per format; each further one multiplies the argument lists the dispatch below
// instantiates by four.
constexpr std::size_t kMostArguments = 5;
constexpr std::size_t kMostPieces = 10;

struct Plan {
    bool doubleByteCodePage = false;
    std::string format;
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
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = in.byte();
        if (b < 0x80) {
            const char c = static_cast<char>(0x20 + b % 0x5F);
            plan.format += c == '%' ? '_' : c;
            continue;
        }
        plan.format += static_cast<char>(b);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (plan.doubleByteCodePage && lead) {
            const std::uint8_t t = in.byte();
            plan.format += static_cast<char>(t % 2 == 0 ? 0x40 + t % 0x3F : 0x80 + t % 0x7D);
        }
    }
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
    // The size letter: required for the wide text, optional elsewhere.
    const bool wideText = conversion.value == Kind::kWide;
    if (conversion.modifiers[0] != '\0' && (wideText || in.byte() % 2 == 1)) written += conversion.modifiers;
    written += conversion.letter;

    Argument value(conversion.value);
    switch (conversion.value) {
        case Kind::kInt:
            value.integer = conversion.letter == 'c' ? in.byte() : in.value<std::int32_t>();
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
    plan.arguments.insert(plan.arguments.end(), arguments.begin(), arguments.end());
    return true;
}

Plan makePlan(FuzzInput& in, std::uint8_t settings) {
    Plan plan;
    plan.doubleByteCodePage = (settings & 0x10) != 0;
    for (std::size_t piece = 0; piece < kMostPieces && !in.empty(); ++piece) {
        switch (in.byte() % 4) {
            case 0: addLiteral(in, plan); break;
            case 1: plan.format += "%%"; break;
            default:
                if (!addConversion(in, plan)) return plan;
                break;
        }
    }
    return plan;
}

// The unbounded write of the same format with the writer the string uses: its text up to the
// first zero byte, and the writer's result.
int referenceFormat(std::string& text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
#if defined(__MINGW32__)
    const int needed = __mingw_vsnprintf(nullptr, 0, format, copy);
#else
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
#endif
    va_end(copy);
    text.clear();
    if (needed >= 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
#if defined(__MINGW32__)
        __mingw_vsnprintf(buffer.data(), buffer.size(), format, arguments);
#else
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
#endif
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
    dispatch(plan, Call{plan.format.c_str(), nullptr, &expected, &referenceResult}, 0);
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
