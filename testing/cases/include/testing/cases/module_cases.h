// The module frame's cases: the API-version handshake, call by call, with the built module's
// identification block and with blocks that mix themselves in, and the entry messages that are
// neither load nor unload. The GoogleTest suite and the build in Microsoft's C++ ABI run the
// same rows on the module's code.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "shell/api_version.h"

namespace cases {

constexpr std::uint32_t kApiVersion = 0x000F0000u;

/// One call of the handshake: the value passed, the result, and the state kept after it.
struct HandshakeCall {
    std::uint32_t value;
    std::uint32_t result;
    std::uint32_t stateAfter;
};

/// Calls in order, from the state 0, with the built module's block.
struct HandshakeCase {
    const char* name;
    std::initializer_list<HandshakeCall> calls;
};

inline const HandshakeCase kHandshakeCases[] = {
    {"first_call_with_zero_keeps_no_state", {{0, kApiVersion, 0}}},
    {"first_call_keeps_value_xor_version", {{0x1234, kApiVersion, 0x1234 ^ kApiVersion}}},
    {"second_call_with_same_value_returns_version",
     {{0x1234, kApiVersion, 0x1234 ^ kApiVersion}, {0x1234, kApiVersion, kApiVersion}}},
    {"host_sequence_ends_with_reset",
     {{0xBEEF, kApiVersion, 0xBEEF ^ kApiVersion}, {0xBEEF, kApiVersion, kApiVersion}, {0, kApiVersion, 0}}},
    {"later_zero_returns_state_then_resets", {{5, kApiVersion, 5 ^ kApiVersion}, {0, 5 ^ kApiVersion, 0}}},
    {"different_second_value_is_folded_in", {{1, kApiVersion, 1 ^ kApiVersion}, {2, 3 ^ kApiVersion, 3 ^ kApiVersion}}},
};

/// Values whose first state, with the built module's block, is the plain XOR with the version.
inline constexpr std::initializer_list<std::uint32_t> kUnmixedValues = {0x77u, 0x1u, 0xFFFFFFFFu};

/// A block whose marker does not skip the mixing, and its mix: FNV-1a over the block's 16 bytes
/// (little-endian), worked out apart from the code under test.
struct MixingCase {
    const char* name;
    ModuleIdentification block;
    std::uint32_t mix;
};

inline const MixingCase kMixingCases[] = {
    {"built_block_with_a_mixing_marker", {{'O', 'R', 'M', 'A', 'H', 'Y', 'P', 'L'}, 0x0001, 0, 1}, 0xA01EB14Du},
    {"every_field_counts", {{'T', 'E', 'S', 'T', 'B', 'L', 'K', '1'}, 0x1234, 0xABCD, 0xDEADBEEFu}, 0x199E062Fu},
};

/// The value the mixing rows pass, twice.
constexpr std::uint32_t kMixedValue = 0x77u;

/// Entry messages that are neither load (1) nor unload (2): each returns 0 and changes nothing.
inline constexpr std::initializer_list<int> kOtherMessages = {0, 3, 4, -1, 1000};

/// The value the exported function is handed by the state test.
constexpr std::uint32_t kExportedHandshakeValue = 0x51u;

}  // namespace cases
