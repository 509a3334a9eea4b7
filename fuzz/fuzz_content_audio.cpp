// Compiles the input as a sound source of our content: the first byte picks the kind (a tune, an
// effect description or a speaker bank), the rest is the text. Whatever compiles must hold
// together: a tune's delays add up to its length, an effect decodes back, a bank encodes and
// decodes to the same effects.

#include "audio/ImfPlayer.h"
#include "audio/Speaker.h"
#include "audio/Voc.h"
#include "authoring/EffectSynth.h"
#include "authoring/SpeakerText.h"
#include "authoring/TuneCompiler.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    switch (data[0] % 3) {
    case 0: {
        const auto tune = romp::authoring::compileTune(text, "fuzz.tune", &error);
        if (!tune) {
            if (error.rfind("fuzz.tune:", 0) != 0) std::abort();
            return 0;
        }
        std::uint64_t ticks = 0;
        for (const romp::ImfCommand& c : tune->commands) ticks += c.delay;
        if (ticks != tune->totalTicks) std::abort();
        break;
    }
    case 1: {
        const auto effect = romp::authoring::synthesizeEffect(text, "fuzz.sfx", &error);
        if (!effect) {
            if (error.rfind("fuzz.sfx:", 0) != 0) std::abort();
            return 0;
        }
        const auto decoded = romp::decodeVoc(effect->voc);
        if (!decoded || decoded->rate != effect->rate || decoded->data.size() < effect->pcm.size()) std::abort();
        break;
    }
    default: {
        const auto effects = romp::authoring::compileSpeakerText(text, "fuzz.spk", &error);
        if (!effects) {
            if (error.rfind("fuzz.spk:", 0) != 0) std::abort();
            return 0;
        }
        const auto bank = romp::authoring::encodeSpeakerBank(*effects);
        if (!bank) return 0; // many long effects can overflow the bank's 16-bit offsets
        const auto back = romp::decodeSpeakerEffects(*bank);
        if (!back || back->size() != effects->size()) std::abort();
        for (std::size_t i = 0; i < back->size(); ++i)
            if ((*back)[i].divisors != (*effects)[i].divisors || (*back)[i].name != (*effects)[i].name) std::abort();
        break;
    }
    }
    return 0;
}
