/*
 * Answers a sequence of version calls that share one module-wide state: the opening call gets the
 * API version, later ones the running XOR of what was passed.
 */
#include "shell/api_version.h"

#include "shell/entry.h"

const ModuleIdentification kModuleIdentification = {
    {'O', 'R', 'M', 'A', 'H', 'Y', 'P', 'L'}, kSkipIdentificationMixing, 0u, 1u};

namespace {
std::uint32_t gHandshakeState = 0;
}

std::uint32_t identificationMix(const ModuleIdentification& identification) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&identification);
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < sizeof identification; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// State 0 means no sequence is open. The caller owns the state, so sequences can run independently
// of the module's own.
std::uint32_t handshakeStep(std::uint32_t& state, std::uint32_t value,
                            const ModuleIdentification& identification) {
    std::uint32_t result;
    if (state == 0) {
        std::uint32_t mixed = value;
        if (identification.marker != kSkipIdentificationMixing) mixed ^= identificationMix(identification);
        state = mixed ^ kModuleApiVersion;
        result = kModuleApiVersion;
    } else {
        state ^= value;
        result = state;
    }
    // Cleared after the result is taken, so a closing 0 still returns the accumulated state.
    if (value == 0) state = 0;
    return result;
}

std::uint32_t moduleHandshakeState() { return gHandshakeState; }

int oxrxGetApiVersion(int value) {
    return static_cast<int>(handshakeStep(gHandshakeState, static_cast<std::uint32_t>(value),
                                          kModuleIdentification));
}
