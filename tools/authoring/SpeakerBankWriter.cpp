/*
 * Lays out a speaker effect bank in one pass. The bank header and a zeroed table of effect headers
 * are reserved first, then each effect's divisors are appended and its table row is filled in with
 * the offset where they begin. A failure returns nothing, and the partly built bank is dropped.
 */
#include "authoring/SpeakerBankWriter.h"

#include <algorithm>
#include <cmath>

namespace romp::authoring {

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put16At(std::vector<std::uint8_t>& out, std::size_t at, unsigned v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodeSpeakerBank(const std::vector<SpeakerBankEffect>& effects,
                                                           std::string* error) {
    auto fail = [&](std::string message) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (effects.size() > 0xFFFF) return fail("too many effects");

    std::vector<std::uint8_t> out = {'S', 'N', 'D', 0, 0, 0};
    put16(out, static_cast<unsigned>(effects.size()));
    // Pads the 8 bytes written so far to 16 and reserves the table. With two effects the data
    // starts at 48.
    out.resize(16 + 16 * effects.size(), 0);

    for (std::size_t i = 0; i < effects.size(); ++i) {
        const SpeakerBankEffect& e = effects[i];
        if (e.name.size() > 12) return fail("effect name \"" + e.name + "\" is longer than 12 bytes");
        if (out.size() > 0xFFFF) return fail("effect \"" + e.name + "\" starts beyond offset 65535");
        const std::size_t header = 16 + 16 * i;
        // The current size is where this effect's data will begin. Three divisors and the marker
        // take 8 bytes, so an effect at 48 puts the next at 56.
        put16At(out, header, static_cast<unsigned>(out.size()));
        out[header + 2] = e.priority;
        out[header + 3] = e.spareByte;
        // Shorter names keep the zeros from the resize; one of 12 bytes fills its field without a
        // closing zero.
        std::copy(e.name.begin(), e.name.end(), out.begin() + static_cast<std::ptrdiff_t>(header + 4));
        for (std::uint16_t d : e.divisors) put16(out, d);
        put16(out, 0xFFFF);
    }
    return out;
}

std::uint16_t speakerDivisorForHz(double hz) {
    const double d = std::round(1193181.6666667 / hz);
    // Clamped before the cast, as 10 Hz would need 119318. The upper bound keeps clear of the
    // 0xFFFF end marker; 440 Hz gives 2712.
    return static_cast<std::uint16_t>(std::clamp(d, 1.0, 65534.0));
}

} // namespace romp::authoring
