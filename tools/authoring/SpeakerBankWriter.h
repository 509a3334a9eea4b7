#pragma once
// Builds speaker effect banks ("romp.snd"): the 16-byte bank header, one 16-byte header per effect
// and each effect's divisors followed by the 0xFFFF end marker.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romp::authoring {

struct SpeakerBankEffect {
    std::string name; // at most 12 bytes
    std::uint8_t priority = 0;
    std::uint8_t spareByte = 0;
    std::vector<std::uint16_t> divisors; // without the end marker
};

// Fails when a name is longer than 12 bytes or an effect's data would start beyond offset 65535.
std::optional<std::vector<std::uint8_t>> encodeSpeakerBank(const std::vector<SpeakerBankEffect>& effects,
                                                           std::string* error = nullptr);

// Divisor that sounds at the given pitch on the speaker (timer clock / Hz, rounded).
std::uint16_t speakerDivisorForHz(double hz);

} // namespace romp::authoring
