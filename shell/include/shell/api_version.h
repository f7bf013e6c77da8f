// The module's API version and the host's handshake, kept apart from the exported function so
// that the folding rule can be checked with identification blocks of every kind.
#pragma once

#include <cstdint>

/// Major version 15 in the upper 16 bits, minor 0 in the lower.
constexpr std::uint32_t kModuleApiVersion = 0x000F0000u;

/// The module's identification block. When `marker` holds kSkipIdentificationMixing, the
/// handshake is the plain XOR; any other marker mixes a value derived from the block into the
/// state of the first call.
struct ModuleIdentification {
    char signature[8];
    std::uint16_t marker;
    std::uint16_t reserved;
    std::uint32_t build;
};
static_assert(sizeof(ModuleIdentification) == 16, "the identification block is 16 bytes");

constexpr std::uint16_t kSkipIdentificationMixing = 0xFFFFu;

/// The block the module is built with; its marker skips the mixing.
extern const ModuleIdentification kModuleIdentification;

/// The value derived from a block for the mixing (FNV-1a over its bytes).
std::uint32_t identificationMix(const ModuleIdentification& identification);

/// One handshake call: updates `state` for `value` and returns the call's result. The first call
/// (state 0) keeps value XOR version (after the mixing, if any) and returns the version; later
/// calls fold `value` into the state and return it; a value of 0 then resets the state.
std::uint32_t handshakeStep(std::uint32_t& state, std::uint32_t value,
                            const ModuleIdentification& identification);

/// The state that oxrxGetApiVersion keeps between calls.
std::uint32_t moduleHandshakeState();
