// romp-dat render-speaker and decode-voc: a speaker effect through the game's square-wave
// synthesiser, and a digitised sample through the game's VOC decoder, each into a WAV file.

#include "Commands.h"

#include "archive/DatArchive.h"
#include "audio/Speaker.h"
#include "audio/Voc.h"
#include "authoring/Wav.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace rompdat {
namespace {

// Two commands that each turn one archive entry into a WAV file. Both answer a help request, check
// the arguments, open the archive, decode the entry and pass the complete samples to a shared
// writing helper. The speaker route finds an effect by name inside a bank and synthesises it block
// by block as stereo, while the sample route writes the decoded data as mono. The helpers report
// their own errors and return an exit code, which the commands hand on.
constexpr const char* kSpeakerUsage = "romp-dat render-speaker ARCHIVE EFFECT OUT.wav";
constexpr const char* kVocUsage = "romp-dat decode-voc ARCHIVE NAME OUT.wav";
constexpr const char* kSpeakerBankName = "romp.snd";
constexpr int kRate = 44100;
constexpr std::size_t kBlockFrames = 4096; // frames rendered at a time
// Used for both signs, so the output runs from -32767 to 32767 and -32768 does not occur.
constexpr std::int32_t kLimit = 32767;

// Positional arguments only; any option other than help is a usage error.
std::optional<int> checkPositional(const Args& args, std::size_t count, const char* command, const char* usage) {
    // Options are looked for before the count is checked, so an unknown option is named even when
    // the number of arguments is wrong too. A lone "-" passes as positional. An empty result means
    // carry on; otherwise it holds the exit code to return.
    for (const std::string& a : args)
        if (a.size() > 1 && a[0] == '-') return usageError("unknown option '" + a + "'", usage);
    if (args.size() != count) return usageError(std::string(command) + " takes ARCHIVE NAME OUT.wav", usage);
    return std::nullopt;
}

// Folds just the letters a to z, independent of the locale; other bytes must match exactly. The
// sizes are compared first because std::equal is given no end for b and would read past it if b
// were shorter.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

// Callers test the result as a condition and return it when non-zero, so this depends on kExitOk
// being 0.
int openArchive(const std::string& path, romp::DatArchive& archive) {
    std::string error;
    if (!archive.open(path, &error)) return dataError(error.empty() ? "archive holds no entries" : error);
    return kExitOk;
}

int writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int channels, int rate) {
    std::string error;
    if (!romp::authoring::writeWavFile(path, samples, channels, rate, &error))
        return dataError(error.empty() ? "cannot write " + path : error);
    return kExitOk;
}

} // namespace

int cmdRenderSpeaker(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\n"
                    "Plays the effect EFFECT (name compared without regard to case) of the speaker bank\n"
                    "\"romp.snd\" (kind 8) of ARCHIVE through the game's square-wave synthesiser at full\n"
                    "volume and writes the frames it sounds as 44 100 Hz 16-bit stereo to OUT.wav. An\n"
                    "effect without divisors gives a WAV file without frames.\n",
                    kSpeakerUsage);
        return kExitOk;
    }
    if (auto bad = checkPositional(args, 3, "render-speaker", kSpeakerUsage)) return *bad;

    romp::DatArchive archive;
    if (int rc = openArchive(args[0], archive)) return rc;
    const auto bank = archive.read(romp::DatKind::SpeakerBank, kSpeakerBankName);
    if (!bank) return dataError("speaker bank 'romp.snd' (kind 8) is not in the archive");
    const auto effects = romp::decodeSpeakerEffects(*bank);
    if (!effects)
        return dataError("speaker bank 'romp.snd' is not valid (" + std::to_string(bank->size()) +
                         " bytes; it needs the \"SND\" signature and a header for every effect)");

    // As in the game, a later effect of the same name wins.
    const romp::SpeakerEffect* effect = nullptr;
    // The loop runs to the end of the bank without stopping at the first match. The pointer refers
    // to an element of effects, which therefore has to stay alive while it is used.
    for (const romp::SpeakerEffect& e : *effects)
        if (sameNameIgnoringCase(e.name, args[1])) effect = &e;
    if (!effect) return dataError("speaker effect '" + args[1] + "' is not in 'romp.snd'");

    romp::SpeakerSynth synth(kRate);
    synth.start(*effect);
    std::vector<std::int16_t> samples;
    // Two 32-bit values per frame, left and right, which leaves headroom above the 16-bit range
    // until the clamp below.
    std::vector<std::int32_t> block(2 * kBlockFrames);
    // The synthesiser notices the end of its list one frame after the last tick; that frame and
    // everything after it is not part of the effect.
    while (synth.playing()) {
        std::fill(block.begin(), block.end(), 0);
        const std::size_t played = synth.render(block.data(), kBlockFrames, 1.0f);
        // Just the frames reported as played are kept. Clamping has to come before the cast, which
        // would otherwise wrap: 40000 would turn into -25536 instead of 32767.
        for (std::size_t i = 0; i < 2 * played; ++i)
            samples.push_back(static_cast<std::int16_t>(std::clamp(block[i], -kLimit, kLimit)));
        // A short block marks the end of the effect. One of 10000 frames arrives as 4096, 4096 and
        // 1808, and the loop stops after the third.
        if (played < kBlockFrames) break;
    }
    // If nothing was played, samples is empty and the file is still written.
    return writeWav(args[2], samples, 2, kRate);
}

int cmdDecodeVoc(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\n"
                    "Decodes the Creative Voice File entry NAME (kind 32) of ARCHIVE with the game's\n"
                    "decoder (8-bit PCM and the 4-, 2.6- and 2-bit ADPCM codecs) and writes the samples\n"
                    "as 16-bit mono at the file's own rate to OUT.wav.\n",
                    kVocUsage);
        return kExitOk;
    }
    if (auto bad = checkPositional(args, 3, "decode-voc", kVocUsage)) return *bad;

    romp::DatArchive archive;
    if (int rc = openArchive(args[0], archive)) return rc;
    const std::string& name = args[1];
    // Checked before the read so that an absent entry is told apart from one that cannot be
    // unpacked.
    if (!archive.find(romp::DatKind::Resource, name))
        return dataError("sample entry '" + name + "' is not in the archive");
    const auto bytes = archive.read(romp::DatKind::Resource, name);
    if (!bytes) return dataError("sample entry '" + name + "' cannot be unpacked");
    const auto sample = romp::decodeVoc(*bytes);
    if (!sample)
        return dataError("sample entry '" + name +
                         "' is not a Creative Voice File with sound (bad header, or no sample in its blocks)");
    // The rate comes from the decoded sample, not from kRate, so the data is written without
    // resampling.
    return writeWav(args[2], sample->data, 1, sample->rate);
}

} // namespace rompdat
