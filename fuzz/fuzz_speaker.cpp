// Decodes the input as a speaker effect bank and plays a stretch of every effect it holds.

#include "audio/Speaker.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto effects = romp::decodeSpeakerEffects({data, size});
    if (!effects) return 0;
    romp::SpeakerSynth synth(44100);
    std::vector<std::int32_t> acc(2 * 700);
    for (const romp::SpeakerEffect& e : *effects) {
        if (e.name.size() > 12) std::abort();
        // Each divisor must be backed by two input bytes, so a 10-byte input may give an effect 5
        // divisors at most.
        if (e.divisors.size() * 2 > size) std::abort();
        synth.stop();
        synth.start(e);
        // The two flags must differ: an effect with divisors starts playing, and one without
        // leaves the synth idle.
        if (synth.playing() == e.divisors.empty()) std::abort();
        std::fill(acc.begin(), acc.end(), 0);
        const std::size_t played = synth.render(acc.data(), 700, 1.0f);
        if (played > 700) std::abort();
        for (std::size_t i = 0; i < acc.size(); ++i) {
            const std::int32_t v = acc[i];
            if (v != 0 && v != 5500 && v != -5500) std::abort();
            // Each frame takes two values, so after 300 played frames everything from index 600 on
            // must still be 0.
            if (i >= 2 * played && v != 0) std::abort();
        }
    }
    return 0;
}
