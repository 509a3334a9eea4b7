// The episode's sound built from content/: the speaker bank text, the tune notation and the effect
// descriptions, their errors with file and line, and the real sources decoded by the game's own
// decoders.

#include "authoring/ContentAudio.h"
#include "archive/DatArchive.h"
#include "audio/ImfPlayer.h"
#include "audio/SoundCatalogue.h"
#include "audio/Speaker.h"
#include "audio/Voc.h"
#include "authoring/EffectSynth.h"
#include "authoring/SpeakerText.h"
#include "authoring/TuneCompiler.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace fs = std::filesystem;
using namespace romp;
using namespace romp::authoring;

namespace {

const fs::path kContent = ROMP_CONTENT_DIR;

// The audio entries of our own content, built once for all the tests that read them.
const std::vector<DatWriterEntry>& contentEntries() {
    // The static is filled on the first call, so whichever test asks first pays for the build and
    // also records its failure. Later tests then get the same empty list, which is why they begin
    // by asserting that it is not empty.
    static const std::vector<DatWriterEntry> entries = [] {
        std::string error;
        auto built = buildAudioEntries(kContent, &error);
        // This has to be an EXPECT: the fatal ASSERT forms return without a value and don't
        // compile in a lambda that returns one.
        EXPECT_TRUE(built) << error;
        return built ? std::move(*built) : std::vector<DatWriterEntry>{};
    }();
    return entries;
}

// Kind and name must both match, and the name exactly, case included. The pointer refers into the
// list passed in, so it is good only as long as that list lives unchanged. With no match the
// result is null.
const DatWriterEntry* findEntry(const std::vector<DatWriterEntry>& entries, std::uint16_t kind, std::string_view name) {
    for (const DatWriterEntry& e : entries)
        if (e.kind == kind && e.name == name) return &e;
    return nullptr;
}

} // namespace

TEST(SpeakerText, CompilesEveryWordForm) {
    // Indented lines continue the effect above them, while words may also follow on the effect
    // line itself, as in Slide. Tabs, spaces and comments after the words must make no difference.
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
    // N*COUNT repeats a value, so 0*2 gives two zeros, and 1000hz becomes 1193182 / 1000, rounded
    // to 1193. A slide counts both of its ends: 100..130/4 has three gaps of 10.
    EXPECT_EQ((*effects)[0].divisors, (std::vector<std::uint16_t>{1193, 0, 0, 1193, 1193, 100, 110, 120, 130}));
    EXPECT_EQ((*effects)[1].priority, 7);
    // 200, 400 and 800 Hz: 1193182 / f, rounded.
    EXPECT_EQ((*effects)[1].divisors, (std::vector<std::uint16_t>{5966, 2983, 1491}));
}

TEST(SpeakerText, FaultsNameFileAndLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "s.spk:1: no effects"},
        {"beep priority=1 100\n", "s.spk:1: unknown directive 'beep' (expected 'effect')"},
        {"effect\n", "s.spk:1: effect needs a name"},
        {"effect ABCDEFGHIJKLM priority=1 100\n", "s.spk:1: effect name 'ABCDEFGHIJKLM' is longer than 12 characters"},
        {"effect A priority=1 100\neffect a priority=1 100\n", "s.spk:2: effect 'a' is defined twice"},
        {"effect A 100\n", "s.spk:1: effect 'A' needs priority=N"},
        {std::string("effect A\0B priority=1 100\n", 26),
         "s.spk:1: an effect name is made of printable ASCII characters"},
        {"effect A priority=256 100\n", "s.spk:1: priority must be 0..255"},
        {"effect A priority=1\n", "s.spk:1: effect 'A' has no divisors"},
        {"effect A priority=1\n  100\n  1o0\n", "s.spk:3: bad divisor '1o0' (expected N, Nhz, N*COUNT or A..B/COUNT)"},
        {"effect A priority=1\n\n  65535\n", "s.spk:3: '65535' leaves the divisor range 0..65534"},
        {"effect A priority=1 10hz\n", "s.spk:1: '10hz' leaves the divisor range 0..65534"},
        {"effect A priority=1 100..200hz/3\n", "s.spk:1: both ends of '100..200hz/3' must be divisors or both pitches"},
        {"effect A priority=1 100..200/1\n", "s.spk:1: a slide needs 2..10000 steps"},
        {"effect A priority=1 100*0\n", "s.spk:1: bad divisor '100*0' (expected N, Nhz, N*COUNT or A..B/COUNT)"},
        {"effect A priority=1\n  100*10000 100*10000 100*10000\n  100*10000\n",
         "s.spk:3: effect 'A' is longer than 32000 ticks"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(compileSpeakerText(c.text, "s.spk", &error)) << c.text;
        // The whole message is compared here, not just its start, so a change of wording in the
        // compiler needs the same change in the table.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ContentAudio, FaultySourceFailsWithItsPathAndLine) {
    romptest::TempDir dir;
    fs::create_directories(dir / "speaker");
    // The source uses CRLF endings, which must neither upset the line count nor stick to the bad
    // word quoted in the message.
    romptest::writeText(dir / "speaker" / "romp.spk", "effect JUMP priority=4\r\n  100 x\r\n");
    std::string error;
    EXPECT_FALSE(buildAudioEntries(dir.path(), &error));
    EXPECT_EQ(error, (dir / "speaker" / "romp.spk").generic_string() +
                         ":2: bad divisor 'x' (expected N, Nhz, N*COUNT or A..B/COUNT)");

    // Without any audio folder there is nothing to build, and that is no fault.
    romptest::TempDir empty;
    const auto none = buildAudioEntries(empty.path(), &error);
    // The optional must hold a value even though the list inside it is empty. That is what tells
    // nothing to build from a failed build.
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->empty());
}

TEST(ContentAudio, SpeakerBankHoldsEveryEffectTheGameNames) {
    const std::vector<DatWriterEntry>* entries = &contentEntries();
    ASSERT_FALSE(entries->empty());
    const DatWriterEntry* bank = findEntry(*entries, DatKind::SpeakerBank, "romp.snd");
    ASSERT_NE(bank, nullptr);
    const auto effects = decodeSpeakerEffects(bank->payload);
    ASSERT_TRUE(effects);
    // The ids are walked as plain integers, which relies on SoundId running from 0 to kSoundCount
    // - 1 without gaps.
    for (int id = 0; id < kSoundCount; ++id) {
        const std::string_view name = soundSpeakerEffectName(static_cast<SoundId>(id));
        // The name is compared exactly, so an effect spelt in another case in the bank counts as
        // missing here.
        const auto it =
            std::find_if(effects->begin(), effects->end(), [&](const SpeakerEffect& e) { return e.name == name; });
        ASSERT_NE(it, effects->end()) << name;
        EXPECT_FALSE(it->divisors.empty()) << name;
        // Every effect is short, as an effect should be: under two seconds of ticks.
        EXPECT_LT(it->divisors.size(), 2 * 144u) << name;
    }
}

namespace {

// A small tune of every word form: two melodic voices, a drums voice, an instrument switch,
// a transposition and a repeat.
constexpr const char* kSmallTune = "tempo 120\n"
                                   "steps 2\n"
                                   "instrument a c.tl=4\n"
                                   "instrument b m.mult=2 m.tl=20 fb=3 add=1\n"
                                   "instrument d c.dr=6 c.sl=15 c.sus=0\n"
                                   "rhythm bd=d@c2 hs=d@g4 tc=d@d3\n"
                                   "voice tune channel=0 instrument=a\n"
                                   "voice low channel=5 instrument=b\n"
                                   "voice beat drums\n"
                                   "pattern P\n"
                                   "    tune a4:2 r @b c#5:1 . | bb4:6\n"
                                   "    beat k:1 sh c t k:4 | kh:4\n"
                                   "pattern Q\n"
                                   "    low  c3:8\n"
                                   "song P P+12*2 Q\n";

} // namespace

TEST(TuneCompiler, CompilesNotesDrumsAndTimingToRegisterWrites) {
    std::string error;
    const auto tune = compileTune(kSmallTune, "t.tune", &error);
    ASSERT_TRUE(tune) << error;
    // 3 × 12 + 8 steps of a quarter second each (120 beats a minute, two steps a beat).
    EXPECT_EQ(tune->totalTicks, static_cast<std::uint32_t>(std::llround(44 * kImfTickRate / 4)));
    // The delays must add up to the total exactly. If each delay were rounded on its own, the
    // small errors would pile up over the song and show here.
    std::uint32_t sum = 0;
    for (const ImfCommand& c : tune->commands) sum += c.delay;
    EXPECT_EQ(sum, tune->totalTicks);

    // Replayed through a chip model of our own, the writes key a4 on channel 0 at once, c#5 one
    // octave higher in the transposed pattern, and the bass drum with every pattern.
    struct Key {
        std::uint32_t tick;
        int channel;
        int fnum;
        int block;
    };
    std::vector<Key> keys;
    std::vector<std::uint32_t> kicks;
    // The registers are write only and each carries part of the state, so the model keeps the last
    // frequency number of each of the nine channels and the last drum value between commands.
    int fnum[9] = {};
    std::uint8_t bd = 0;
    std::uint32_t now = 0;
    for (const ImfCommand& c : tune->commands) {
        // Registers A0 to A8 hold the low eight bits of a channel's frequency number. The upper
        // two are kept, as they arrive by another register.
        if (c.reg >= 0xA0 && c.reg <= 0xA8) fnum[c.reg - 0xA0] = (fnum[c.reg - 0xA0] & 0x300) | c.value;
        if (c.reg >= 0xB0 && c.reg <= 0xB8) {
            const int ch = c.reg - 0xB0;
            // Registers B0 to B8 hold the upper two bits of the frequency number, then three bits
            // of octave block, then the key bit 0x20. The number is complete only after this
            // write, so the key is recorded after it has been merged.
            fnum[ch] = (fnum[ch] & 0xFF) | (c.value & 3) << 8;
            if (c.value & 0x20) keys.push_back({now, ch, fnum[ch], (c.value >> 2) & 7});
        }
        if (c.reg == 0xBD) {
            EXPECT_TRUE(c.value & 0x20) << "rhythm mode stays on";
            // Bit 0x10 strikes the bass drum, and only its change from 0 to 1 counts. Two strikes
            // in a row are seen as two only if the bit was cleared in between.
            if ((c.value & 0x10) && !(bd & 0x10)) kicks.push_back(now);
            bd = c.value;
        }
        // A delay is the wait after its own write, so the clock moves on only once the command has
        // been handled.
        now += c.delay;
    }
    // An assert, as the checks below index up to keys[3] and use back(), which need the list to be
    // long enough.
    ASSERT_GE(keys.size(), 7u);
    // The chip's pitch is its sample rate times the frequency number, divided by 2 to the power of
    // 20 - block. Block 4 with number 580 gives 49715.9 * 580 / 65536, about 440 Hz. Comparing in
    // Hz leaves the compiler free to choose the block.
    auto hz = [](const Key& k) { return 49715.90277777778 * k.fnum / std::ldexp(1.0, 20 - k.block); };
    EXPECT_EQ(keys[0].tick, 0u);
    EXPECT_EQ(keys[0].channel, 0);
    EXPECT_NEAR(hz(keys[0]), 440.0, 1.0);
    EXPECT_NEAR(hz(keys[1]), 554.37, 1.0); // c#5 after a quarter-second rest, two steps in
    // c#5 begins at step 4, after the two steps of a4 and the two of the rest, which is one second
    // into the tune.
    EXPECT_EQ(keys[1].tick, static_cast<std::uint32_t>(std::llround(4 * kImfTickRate / 4)));
    // Each P keys three notes on the melody channel, so index 3 is the first note of the second
    // pattern: a4 raised by 12 semitones.
    EXPECT_NEAR(hz(keys[3]), 880.0, 2.0); // the transposed pattern
    // The last pattern, Q, has a single note, c3 on channel 5, so it must be the last key of the
    // whole tune.
    EXPECT_EQ(keys.back().channel, 5);
    EXPECT_NEAR(hz(keys.back()), 130.81, 0.5);
    // Three bass drums in each of the three P's, each re-keyed after the one before.
    EXPECT_EQ(kicks.size(), 9u);
}

TEST(TuneCompiler, FaultsNameFileAndLine) {
    // Cases that begin with this head have their own first line at 4, which explains most of the
    // expected positions below.
    const std::string head = "tempo 120\ninstrument a\nvoice v channel=0 instrument=a\n"; // lines 1..3
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"song\n", "t.tune:1: song names no pattern"},
        {"tempo 10\n", "t.tune:1: tempo must be 20..400 beats per minute"},
        {"tempo 120\nsteps 0\n", "t.tune:2: steps must be 1..16 per beat"},
        {"tempo 120\nfoo\n", "t.tune:2: unknown directive 'foo'"},
        {"instrument a\n", "t.tune:1: the tune needs a tempo line"},
        {head, "t.tune:1: the tune needs a song line"},
        {"tempo 120\ninstrument a m.tl=64\n", "t.tune:2: 'm.tl' must be 0..63"},
        {"tempo 120\ninstrument a\n  c.xx=1\n", "t.tune:3: unknown instrument setting 'c.xx'"},
        {"tempo 120\ninstrument a fb\n", "t.tune:2: expected KEY=VALUE, found 'fb'"},
        {head + "voice w channel=0 instrument=a\n", "t.tune:4: channel 0 is already voice 'v'"},
        {head + "voice w channel=9 instrument=a\n", "t.tune:4: channel must be 0..8"},
        {head + "pattern P\n  v c4:4\n  v d4\n  w e4\n", "t.tune:7: unknown voice 'w'"},
        {head + "pattern P\n  v c4 h4\n", "t.tune:5: bad note 'h4'"},
        {head + "pattern P\n  v c4:0\n", "t.tune:5: bad length in 'c4:0' (1..1024 steps)"},
        {head + "voice d drums\npattern P\n  v c4:4\n  d k:2\n",
         "t.tune:7: voice 'd' lasts 2 steps in pattern 'P', the others 4"},
        {head + "voice d drums\npattern P\n  d kx\nsong P\n", "t.tune:6: unknown drum 'kx' (letters k s t c h)"},
        {head + "voice d drums\npattern P\n  d k\nsong P\n", "t.tune:4: drums voice 'd' needs a rhythm line"},
        {head + "pattern P\n  v c4\nsong P Q\n", "t.tune:6: unknown pattern 'Q'"},
        {head + "pattern P\n  v c8\nsong P P+12\n", "t.tune:6: a note of pattern 'P' is out of the chip's range"},
        {head + "pattern P\n  v @x c4\nsong P\n", "t.tune:5: unknown instrument 'x'"},
        {head + "rhythm bd=a@c2 hs=a@c2\n", "t.tune:4: rhythm needs tc=INSTRUMENT@NOTE"},
        {"tempo 120\ninstrument a\nvoice v channel=7 instrument=a\nrhythm bd=a@c2 hs=a@c2 tc=a@c2\n"
         "pattern P\n  v c4\nsong P\n",
         "t.tune:3: channel 7 plays drums in rhythm mode"},
        {head + "pattern P v c4\n", "t.tune:4: a pattern's voices go on the indented lines below it"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(compileTune(c.text, "t.tune", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ContentAudio, EveryTunePlaysAtLeast45SecondsBeforeItLoops) {
    const std::vector<DatWriterEntry>* entries = &contentEntries();
    ASSERT_FALSE(entries->empty());
    int rhythmTunes = 0;
    for (const char* name : {"vortfnfr.imf", "main.imf", "bachromp.imf", "demons.imf", "vulture.imf", "caveromp.imf",
                             "cyclops.imf", "goodbye.imf"}) {
        SCOPED_TRACE(name);
        const DatWriterEntry* entry = findEntry(*entries, DatKind::Resource, name);
        ASSERT_NE(entry, nullptr);
        // The commands are parsed here only to look at the register writes. The player below gets
        // the raw payload and does its own parsing.
        const std::vector<ImfCommand> commands = parseImf(entry->payload);
        std::set<int> keyedChannels;
        bool rhythm = false;
        for (const ImfCommand& c : commands) {
            // A set counts each channel once however often it is keyed, so the size is the number
            // of different channels that play a note.
            if (c.reg >= 0xB0 && c.reg <= 0xB8 && (c.value & 0x20)) keyedChannels.insert(c.reg - 0xB0);
            if (c.reg == 0xBD && (c.value & 0x20)) rhythm = true;
        }
        // The flag adds 0 or 1, giving the number of tunes that use rhythm mode, which is checked
        // after the loop.
        rhythmTunes += rhythm;
        EXPECT_GE(keyedChannels.size(), 3u) << "melody, bass and accompaniment";

        // Played once (no loop) through the game's player at a low rate, to keep the test quick:
        // still playing after 45 s, and not silent along the way.
        constexpr int kRate = 2000;
        ImfPlayer player(kRate);
        player.load(entry->payload, false);
        // One second of interleaved stereo: kRate frames of two samples. Each render call below
        // therefore advances the tune by a second, and the loop counter can stand for time.
        std::vector<std::int16_t> buffer(2 * kRate);
        int quietSeconds = 0;
        int seconds = 0;
        for (; seconds < 45; ++seconds) {
            player.render(buffer.data(), kRate, 1.0f);
            double energy = 0;
            // Steps of two take one channel only, so kRate samples enter the sum and dividing by
            // kRate gives their mean square. A level under 300, about one percent of full scale,
            // counts as a quiet second.
            for (std::size_t i = 0; i < buffer.size(); i += 2) energy += double(buffer[i]) * buffer[i];
            if (std::sqrt(energy / kRate) < 300) ++quietSeconds;
        }
        EXPECT_TRUE(player.playing());
        EXPECT_LE(quietSeconds, 2);
        // The count goes on from 45 and stops at 600, so a tune that never ends fails the check
        // below and doesn't hang the test.
        while (player.playing() && seconds < 600) {
            player.render(buffer.data(), kRate, 1.0f);
            ++seconds;
        }
        EXPECT_FALSE(player.playing()) << "the tune ends by itself";
    }
    EXPECT_GE(rhythmTunes, 2) << "percussion in at least two tunes";
}

TEST(EffectSynth, ToneNoiseAndCodecsComeOutAsDescribed) {
    // A 1000 Hz sine for half a second at 10 000 Hz (time constant 156): 1000 rising zero
    // crossings a second, peaking at the level.
    std::string error;
    const auto tone =
        synthesizeEffect("rate 10000\ncodec pcm8\nlength 0.5\nlevel 0.5\nsine freq=1000 attack=0\n", "t.sfx", &error);
    ASSERT_TRUE(tone) << error;
    // A VOC file stores the rate as 256 - 1000000 / rate in one byte. For 10000 Hz that is 156,
    // and 1000000 / (256 - 156) gives the rate back without rounding.
    EXPECT_EQ(tone->rate, 10000);
    const auto decoded = decodeVoc(tone->voc);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rate, 10000);
    ASSERT_EQ(decoded->data.size(), 5000u);
    int rising = 0;
    int peak = 0;
    for (std::size_t i = 1; i < decoded->data.size(); ++i) {
        // A crossing is a negative sample followed by one that is zero or more, which occurs once
        // in each period. 1000 Hz over half a second makes 500, with some room for the first and
        // last period.
        rising += decoded->data[i - 1] < 0 && decoded->data[i] >= 0;
        peak = std::max(peak, std::abs(int(decoded->data[i])));
    }
    EXPECT_NEAR(rising, 500, 2);
    // The peak should be 0.5 * 127 * 256 = 16256, because 8-bit samples are scaled up by 256 when
    // decoded. The tolerance of 300 is a little over one such 8-bit step.
    EXPECT_NEAR(peak, 0.5 * 127 * 256, 300);

    // Notes step through their pitches; repeats and starts place layers in time.
    const auto steps = synthesizeEffect("rate 10000\ncodec pcm8\nlength 0.4\n"
                                        "square notes=500,1000 step=0.1 dur=0.2 attack=0 release=0\n"
                                        "square start=0.3 freq=250 dur=0.05 repeat=2 every=0.05 attack=0 release=0\n",
                                        "t.sfx", &error);
    ASSERT_TRUE(steps) << error;
    // Here the 8-bit mix itself is read, not the decoded file. Its samples are unsigned with
    // silence at 128, so that value takes the place of zero.
    auto crossings = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from + 1; i < to; ++i) n += steps->pcm[i - 1] < 128 && steps->pcm[i] >= 128;
        return n;
    };
    // The ranges are in samples, 1000 of them to a tenth of a second. The two notes, 500 and 1000
    // Hz, take a tenth each, hence 50 and 100 crossings.
    EXPECT_NEAR(crossings(0, 1000), 50, 1);
    EXPECT_NEAR(crossings(1000, 2000), 100, 1);
    // The window stays 50 samples clear of both parts, so a crossing right at an edge can't be
    // counted as sound in the gap.
    EXPECT_EQ(crossings(2050, 2950), 0); // silence between the two parts
    // The layer starts at 0.3 s and lasts 0.05 s, and its repeat follows right after it. Together
    // they fill a tenth of a second at 250 Hz, which makes 25 crossings.
    EXPECT_NEAR(crossings(3000, 4000), 25, 1);

    // Noise is the same on every run and changes with the seed; every codec decodes back near
    // the mix it was made from.
    const std::string noise = "rate 11025\nlength 0.2\nnoise lowpass=1500\n";
    const auto a = synthesizeEffect("codec pcm8\nseed 5\n" + noise, "n.sfx", &error);
    const auto b = synthesizeEffect("codec pcm8\nseed 5\n" + noise, "n.sfx", &error);
    const auto c = synthesizeEffect("codec pcm8\nseed 6\n" + noise, "n.sfx", &error);
    ASSERT_TRUE(a && b && c) << error;
    // The whole files are compared byte by byte, so nothing that changes between runs may enter
    // the output.
    EXPECT_EQ(a->voc, b->voc);
    EXPECT_NE(a->voc, c->voc);
    // The first element spells out the pair type, from which the type of the list is deduced, and
    // the other two are converted to it. The numbers are the codec values a VOC sound block
    // stores.
    for (const auto& [name, codec] : {std::pair<const char*, int>{"adpcm4", 1}, {"adpcm26", 2}, {"adpcm2", 3}}) {
        const auto e = synthesizeEffect(
            std::string("rate 8000\nlength 0.3\ncodec ") + name + "\nsine freq=300->120 decay=0.2\n", "s.sfx", &error);
        ASSERT_TRUE(e) << error;
        EXPECT_EQ(e->codec, codec);
        // The file header takes 26 bytes. The block then has its type, three bytes of length, the
        // time constant and the codec, which puts the codec at offset 5 of the block.
        EXPECT_EQ(e->voc[26 + 5], codec) << "the codec byte of the sound block";
        const auto d = decodeVoc(e->voc);
        ASSERT_TRUE(d);
        // ADPCM packs several samples into a byte, so the decoded sound may run past the end of
        // the mix. It must not be shorter, as the loop below reads it up to the length of the mix.
        ASSERT_GE(d->data.size(), e->pcm.size());
        double signal = 0, noise = 0;
        for (std::size_t i = 0; i < e->pcm.size(); ++i) {
            // Moves the unsigned sample to the decoder's signed 16-bit scale: 128 becomes 0, 255
            // becomes 32512 and 0 becomes -32768.
            const double want = (e->pcm[i] - 128) * 256.0;
            signal += want * want;
            noise += (want - d->data[i]) * (want - d->data[i]);
        }
        // Signal and noise are sums of squares, so 15 dB means that the error has less than about
        // a thirtieth of the energy of the sound.
        EXPECT_GT(10 * std::log10(signal / noise), 15.0) << name;
    }
}

TEST(EffectSynth, FaultsNameFileAndLine) {
    const std::string head = "codec pcm8\nlength 0.5\n"; // lines 1..2
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"length 0.5\nsine freq=1\n", "e.sfx:1: the effect needs a codec line"},
        {"codec pcm8\nsine freq=1\n", "e.sfx:1: the effect needs a length line"},
        {head, "e.sfx:1: the effect has no layers"},
        {"codec mp3\n", "e.sfx:1: codec must be pcm8, adpcm4, adpcm26 or adpcm2"},
        {"codec pcm8\nrate 3000\n", "e.sfx:2: rate must be 4000..22050 Hz"},
        {"codec pcm8\nlength 7\n", "e.sfx:2: length must be 0.01..6 seconds"},
        {head + "level 2\n", "e.sfx:3: level must be 0.05..1"},
        {head + "seed 0\n", "e.sfx:3: seed must be 1..4294967295"},
        {head + "rate\n", "e.sfx:3: 'rate' takes one value"},
        {head + "wobble 1\n", "e.sfx:3: unknown directive 'wobble'"},
        {head + "sine amp=1\n", "e.sfx:3: the layer needs freq= or notes="},
        {head + "sine freq=440\n  dur=0\n", "e.sfx:4: 'dur' must be a number in 0.001..6"},
        {head + "sine freq=h4\n", "e.sfx:3: 'freq' must be Hz (up to 100000) or a note, or FROM->TO"},
        {head + "sine freq=440->\n", "e.sfx:3: 'freq' must be Hz (up to 100000) or a note, or FROM->TO"},
        {head + "sine freq=100001\n", "e.sfx:3: 'freq' must be Hz (up to 100000) or a note, or FROM->TO"},
        {head + "sine freq=440 curve=log\n", "e.sfx:3: 'curve' must be exp or lin"},
        {head + "sine notes=c4,,e4\n", "e.sfx:3: 'notes' must be a list of notes or Hz, split by commas"},
        {head + "sine freq=440 vibrato=5\n", "e.sfx:3: 'vibrato' must be RATE:DEPTH (up to 1000 Hz and 24)"},
        {head + "sine freq=440 vibrato=5:25\n", "e.sfx:3: 'vibrato' must be RATE:DEPTH (up to 1000 Hz and 24)"},
        {head +
             [] {
                 std::string many;
                 for (int i = 0; i < 65; ++i) many += "sine freq=440\n";
                 return many;
             }(),
         "e.sfx:67: more than 64 layers"},
        {head + "sine freq=440 tremolo=5:2\n", "e.sfx:3: the depth of 'tremolo' must be 0..1"},
        {head + "voice freq=440 vowel=y\n", "e.sfx:3: 'vowel' must be one of a e i o u, or FROM->TO"},
        {head + "sine freq=440 repeat=2\n", "e.sfx:3: 'repeat' needs every=SECONDS"},
        {head + "sine freq=440 colour=red\n", "e.sfx:3: unknown layer setting 'colour'"},
        {head + "sine freq=440 loud\n", "e.sfx:3: expected KEY=VALUE, found 'loud'"},
        {head + "sine freq=440 start=0.5\n", "e.sfx:3: the layer starts after the effect ends"},
        {head + "echo feedback=0.5\n", "e.sfx:3: echo needs delay=SECONDS"},
        {head + "echo delay=0.1 feedback=1\n", "e.sfx:3: echo takes delay=SECONDS (up to 2) and feedback=0..0.99"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(synthesizeEffect(c.text, "e.sfx", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ContentAudio, EverySampleOfTheCatalogueIsBuiltAndDecodes) {
    const std::vector<DatWriterEntry>* entries = &contentEntries();
    ASSERT_FALSE(entries->empty());
    std::set<int> codecs;
    // Keeps the decoded sound of each effect so far, so that every new one can be compared with
    // all before it.
    std::vector<std::vector<std::int16_t>> seen;
    for (int id = 0; id < kSoundCount; ++id) {
        const std::string name(soundSampleName(static_cast<SoundId>(id)));
        SCOPED_TRACE(name);
        const DatWriterEntry* entry = findEntry(*entries, DatKind::Resource, name);
        ASSERT_NE(entry, nullptr);
        const auto sample = decodeVoc(entry->payload);
        ASSERT_TRUE(sample);
        // The codec byte read next is at offset 26 + 5 = 31, so the payload needs at least 32
        // bytes.
        ASSERT_GE(entry->payload.size(), 32u);
        codecs.insert(entry->payload[26 + 5]);
        const double seconds = double(sample->data.size()) / sample->rate;
        EXPECT_GE(seconds, 0.04);
        EXPECT_LE(seconds, 4.0);
        // Loud enough to hear, never at the rails.
        double energy = 0;
        int peak = 0;
        for (std::int16_t v : sample->data) {
            energy += double(v) * v;
            peak = std::max(peak, std::abs(int(v)));
        }
        EXPECT_GT(std::sqrt(energy / sample->data.size()), 2000.0);
        // 32512 is 127 * 256, the value of the highest 8-bit sample once decoded. A peak that
        // reaches it has touched the top of the range, so the bound is strict.
        EXPECT_LT(peak, 32512);
        for (const auto& other : seen) EXPECT_NE(other, sample->data) << "two effects sound the same";
        seen.push_back(sample->data);
    }
    // Comparing whole sets asks for two things: each of the four codecs is used by at least one
    // effect, and no other value occurs.
    EXPECT_EQ(codecs, (std::set<int>{VocCodec::Pcm8, VocCodec::Adpcm4, VocCodec::Adpcm26, VocCodec::Adpcm2}));

    // Every source in the folder follows its codec closely enough to be heard as made: the
    // ADPCM ones decode within 10 dB of their own 8-bit mix.
    for (const auto& file : fs::directory_iterator(kContent / "sounds")) {
        if (file.path().extension() != ".sfx") continue;
        SCOPED_TRACE(file.path().filename().string());
        const auto text = romptest::readFile(file.path());
        std::string error;
        const auto effect = synthesizeEffect(std::string(text.begin(), text.end()), "sfx", &error);
        ASSERT_TRUE(effect) << error;
        // The comparison is about what ADPCM loses, so plain 8-bit effects are left out.
        if (effect->codec == VocCodec::Pcm8) continue;
        const auto d = decodeVoc(effect->voc);
        ASSERT_TRUE(d);
        double signal = 0, noise = 0;
        for (std::size_t i = 0; i < effect->pcm.size(); ++i) {
            const double want = (effect->pcm[i] - 128) * 256.0;
            signal += want * want;
            noise += (want - d->data[i]) * (want - d->data[i]);
        }
        // The floor of 1.0 keeps the division defined when the decoded sound matches the mix
        // exactly. 10 dB allows the error a tenth of the energy of the sound, looser than the 15
        // dB asked of the simple sine above.
        EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 10.0);
    }
}
