// The episode's sound built from content/: the speaker bank text, the tune notation and the effect
// descriptions, their errors with file and line, and the real sources decoded by the game's own
// decoders.

#include "authoring/ContentAudio.h"
#include "archive/DatArchive.h"
#include "audio/SoundCatalogue.h"
#include "audio/Speaker.h"
#include "authoring/SpeakerText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace romp;
using namespace romp::authoring;

namespace {

const fs::path kContent = ROMP_CONTENT_DIR;

const DatWriterEntry* findEntry(const std::vector<DatWriterEntry>& entries, std::uint16_t kind, std::string_view name) {
    for (const DatWriterEntry& e : entries)
        if (e.kind == kind && e.name == name) return &e;
    return nullptr;
}

} // namespace

TEST(SpeakerText, CompilesEveryWordForm) {
    const char* text = "# a comment line\n"
                       "effect Beep priority=3   # trailing comment\n"
                       "    1193 0*2\n"
                       "\t1000hz*2 100..130/4\n"
                       "effect Slide priority=7 200hz..800hz/3\n";
    std::string error;
    const auto effects = compileSpeakerText(text, "bank.spk", &error);
    ASSERT_TRUE(effects) << error;
    ASSERT_EQ(effects->size(), 2u);
    EXPECT_EQ((*effects)[0].name, "Beep");
    EXPECT_EQ((*effects)[0].priority, 3);
    EXPECT_EQ((*effects)[0].divisors, (std::vector<std::uint16_t>{1193, 0, 0, 1193, 1193, 100, 110, 120, 130}));
    EXPECT_EQ((*effects)[1].priority, 7);
    // 200, 400 and 800 Hz: 1193182 / f, rounded.
    EXPECT_EQ((*effects)[1].divisors, (std::vector<std::uint16_t>{5966, 2983, 1491}));
}

TEST(SpeakerText, FaultsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "s.spk:1: no effects"},
        {"beep priority=1 100\n", "s.spk:1: unknown directive 'beep' (expected 'effect')"},
        {"effect\n", "s.spk:1: effect needs a name"},
        {"effect ABCDEFGHIJKLM priority=1 100\n", "s.spk:1: effect name 'ABCDEFGHIJKLM' is longer than 12 characters"},
        {"effect A priority=1 100\neffect a priority=1 100\n", "s.spk:2: effect 'a' is defined twice"},
        {"effect A 100\n", "s.spk:1: effect 'A' needs priority=N"},
        {"effect A priority=256 100\n", "s.spk:1: priority must be 0..255"},
        {"effect A priority=1\n", "s.spk:1: effect 'A' has no divisors"},
        {"effect A priority=1\n  100\n  1o0\n", "s.spk:3: bad divisor '1o0' (expected N, Nhz, N*COUNT or A..B/COUNT)"},
        {"effect A priority=1\n\n  65535\n", "s.spk:3: '65535' leaves the divisor range 0..65534"},
        {"effect A priority=1 10hz\n", "s.spk:1: '10hz' leaves the divisor range 0..65534"},
        {"effect A priority=1 100..200hz/3\n", "s.spk:1: both ends of '100..200hz/3' must be divisors or both pitches"},
        {"effect A priority=1 100..200/1\n", "s.spk:1: a slide needs 2..10000 steps"},
        {"effect A priority=1 100*0\n", "s.spk:1: bad divisor '100*0' (expected N, Nhz, N*COUNT or A..B/COUNT)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(compileSpeakerText(c.text, "s.spk", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ContentAudio, FaultySourceFailsWithItsPathAndLine) {
    romptest::TempDir dir;
    fs::create_directories(dir / "speaker");
    romptest::writeText(dir / "speaker" / "romp.spk", "effect JUMP priority=4\r\n  100 x\r\n");
    std::string error;
    EXPECT_FALSE(buildAudioEntries(dir.path(), &error));
    EXPECT_EQ(error, (dir / "speaker" / "romp.spk").generic_string() +
                         ":2: bad divisor 'x' (expected N, Nhz, N*COUNT or A..B/COUNT)");

    // Without any audio folder there is nothing to build, and that is no fault.
    romptest::TempDir empty;
    const auto none = buildAudioEntries(empty.path(), &error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->empty());
}

TEST(ContentAudio, SpeakerBankHoldsEveryEffectTheGameNames) {
    std::string error;
    const auto entries = buildAudioEntries(kContent, &error);
    ASSERT_TRUE(entries) << error;
    const DatWriterEntry* bank = findEntry(*entries, DatKind::SpeakerBank, "romp.snd");
    ASSERT_NE(bank, nullptr);
    const auto effects = decodeSpeakerEffects(bank->payload);
    ASSERT_TRUE(effects);
    for (int id = 0; id < kSoundCount; ++id) {
        const std::string_view name = soundSpeakerEffectName(static_cast<SoundId>(id));
        const auto it =
            std::find_if(effects->begin(), effects->end(), [&](const SpeakerEffect& e) { return e.name == name; });
        ASSERT_NE(it, effects->end()) << name;
        EXPECT_FALSE(it->divisors.empty()) << name;
        // Every effect is short, as an effect should be: under two seconds of ticks.
        EXPECT_LT(it->divisors.size(), 2 * 144u) << name;
    }
}
