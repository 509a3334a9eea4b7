/*
 * Checks decodeVoc on files put together from blocks by the authoring writer, comparing sample
 * rate and signed 16-bit samples with values worked out by hand. The blocks go through voc to
 * become bytes, which some tests then patch or cut before decoding. Two later tests lean on the
 * authoring ADPCM code instead: one compares the result with a reference decoder on random bytes,
 * the other measures how closely an encoded signal comes back.
 */
#include "audio/Voc.h"
#include "authoring/VocWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using romp::decodeVoc;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::int16_t>;

namespace {

Bytes voc(const std::vector<VocBlock>& blocks) {
    auto bytes = encodeVocFile(blocks);
    EXPECT_TRUE(bytes);
    return bytes.value_or(Bytes{});
}

// A failed decode comes back as an empty vector, so comparing with a non-empty expectation also
// catches the failure.
Samples decoded(const Bytes& bytes) {
    auto s = decodeVoc(bytes);
    return s ? s->data : Samples{};
}

} // namespace

TEST(Voc, RejectsBadHeadersAndSoundlessFiles) {
    const Bytes good = voc({vocSilenceBlock(4, 131)});
    // The header takes 26 bytes; the silence block takes 7, a 4-byte block header and 3 bytes of
    // content.
    ASSERT_EQ(good.size(), 26u + 7u);
    ASSERT_TRUE(decodeVoc(good));

    Bytes twentyFive(good.begin(), good.begin() + 25);
    Bytes badSignature = good;
    badSignature[19] = 0x1B;
    Bytes offsetAtEnd = good;
    // Bytes 20 and 21 hold the offset of the first block, low byte first. The file has 33 bytes,
    // so setting the low byte is enough.
    offsetAtEnd[20] = static_cast<std::uint8_t>(good.size());
    Bytes offsetBeyond = good;
    offsetBeyond[20] = 0xFF, offsetBeyond[21] = 0xFF;
    const Bytes onlyEnd = voc({vocEndBlock(), vocSilenceBlock(4, 131)});
    const Bytes onlyOthers = voc({VocBlock{5, {'h', 'i', 0}}, VocBlock{9, {1, 2, 3, 4}}});
    const Bytes emptySound = voc({vocSoundBlock(131, 0, {})});
    // The type 1 block has no codec byte and the type 3 block has two of its three bytes, so
    // neither yields a sample.
    const Bytes shortBlocks = voc({VocBlock{1, {131}}, VocBlock{3, {5, 0}}});
    // The missing byte makes the only block incomplete. With no earlier samples to keep, the whole
    // decode fails, unlike in TruncatedBlockKeepsEarlierSamples.
    const Bytes truncatedFirst = [&] {
        Bytes b = voc({vocSoundBlock(131, 0, Bytes(10, 0x90))});
        b.pop_back();
        return b;
    }();

    struct Case {
        const Bytes* bytes;
        const char* what;
    };
    for (Case c : {Case{&twentyFive, "25 bytes"}, Case{&badSignature, "signature"}, Case{&offsetAtEnd, "offset = size"},
                   Case{&offsetBeyond, "offset beyond"}, Case{&onlyEnd, "end block first"},
                   Case{&onlyOthers, "no sound blocks"}, Case{&emptySound, "sound block without samples"},
                   Case{&shortBlocks, "blocks too short to use"}, Case{&truncatedFirst, "truncated first block"}})
        EXPECT_FALSE(decodeVoc(*c.bytes)) << c.what;
}

TEST(Voc, SilenceBlockAloneGivesZerosAt8000Hz) {
    auto s = decodeVoc(voc({vocSilenceBlock(100, 200)})); // count field 99; its time constant is unused
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rate, 8000);
    EXPECT_EQ(s->data, Samples(100, 0));
}

TEST(Voc, RateFromTimeConstantOfTheLastSoundBlock) {
    struct Case {
        std::uint8_t tc;
        int rate;
    };
    // The rate is 1000000 / (256 - tc), rounded down: 131 gives 1000000 / 125 = 8000, and 0 gives
    // 3906.25, hence 3906.
    for (Case c : {Case{131, 8000}, Case{156, 10000}, Case{0, 3906}, Case{255, 1000000}, Case{56, 5000}}) {
        auto s = decodeVoc(voc({vocSoundBlock(c.tc, 0, Bytes{0x80})}));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->rate, c.rate) << int(c.tc);
    }
    auto s = decodeVoc(voc({vocSoundBlock(131, 0, Bytes{1}), vocSilenceBlock(2, 0), vocSoundBlock(156, 0, Bytes{2})}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rate, 10000);
    EXPECT_EQ(s->data, (Samples{(1 - 128) * 256, 0, 0, (2 - 128) * 256}));
}

TEST(Voc, EightBitSamplesAndContinuation) {
    auto s = decodeVoc(voc({vocSoundBlock(131, 0, Bytes{0x00, 0xFF, 0x80}), vocContinuationBlock(Bytes{0x81, 0x7F}),
                            vocEndBlock(), vocSoundBlock(131, 0, Bytes{0x10})}));
    ASSERT_TRUE(s);
    // An unsigned byte v becomes (v - 128) * 256, so 0xFF gives 127 * 256 = 32512 and 0x7F gives
    // -256. The continuation adds its samples to those of the sound block.
    EXPECT_EQ(s->data, (Samples{-32768, 32512, 0, 256, -256})) << "decoding stops at the end block";
}

TEST(Voc, FourBitAdpcmExample) {
    auto s = decodeVoc(voc({vocSoundBlock(131, 1, Bytes{0x80, 0x70})}));
    ASSERT_TRUE(s);
    // Reference 128; code 7 at step 0: reference 135, step 16; code 0 at step 16: 136, step 0.
    EXPECT_EQ(s->data, (Samples{0, 1792, 2048}));
}

TEST(Voc, ThreeCodeAndTwoBitAdpcmByHand) {
    // 2.6-bit: 0x6F = 011 011 11 → codes 3, 3, 6. 3@0: +3 → 131, step 8; 3@8: +7 → 138, step 16;
    // 6@16: −10 → 128, step 16.
    EXPECT_EQ(decoded(voc({vocSoundBlock(131, 2, Bytes{0x80, 0x6F})})), (Samples{0, 768, 2560, 0}));
    // 2-bit: 0x56 = 01 01 01 10 → codes 1, 1, 1, 2. 1@0: 129, 4; 1@4: 132, 8; 1@8: 138, 12; 2@12: 134, 8.
    EXPECT_EQ(decoded(voc({vocSoundBlock(131, 3, Bytes{0x80, 0x56})})), (Samples{0, 256, 1024, 2560, 1536}));
}

TEST(Voc, AdpcmClampsReferenceAndStep) {
    // Code 7 keeps growing the 4-bit step up to 48 and the reference up to 255.
    Samples up = decoded(voc({vocSoundBlock(131, 1, Bytes{250, 0x77, 0x77, 0x77})}));
    // One reference byte and three bytes of two codes each give 1 + 6 = 7 samples.
    ASSERT_EQ(up.size(), 7u);
    EXPECT_EQ(up.back(), 32512);
    // Code 15 (−7 at step 0, −15, −30, −60 ...) pins the reference at 0.
    Samples down = decoded(voc({vocSoundBlock(131, 1, Bytes{20, 0xFF, 0xFF})}));
    EXPECT_EQ(down, (Samples{(20 - 128) * 256, (13 - 128) * 256, 0 - 32768, -32768, -32768}));
}

TEST(Voc, ContinuationKeepsAdpcmStateAndSoundBlockResetsIt) {
    const Bytes sound = {0x80, 0x77, 0x12};
    const Samples whole = decoded(voc({vocSoundBlock(131, 1, Bytes{0x80, 0x77, 0x12, 0x34})}));
    // The same bytes cut before 0x34 must decode alike, which holds only if reference and step
    // survive the block boundary.
    const Samples split = decoded(voc({vocSoundBlock(131, 1, sound), vocContinuationBlock(Bytes{0x34})}));
    EXPECT_EQ(split, whole);
    ASSERT_EQ(whole.size(), 7u);

    // A new sound block starts again from its own reference at step 0.
    const Samples again = decoded(voc({vocSoundBlock(131, 1, sound), vocSoundBlock(131, 1, Bytes{0x80, 0x70})}));
    ASSERT_EQ(again.size(), 8u);
    EXPECT_EQ(Samples(again.begin() + 5, again.end()), (Samples{0, 1792, 2048}));
}

TEST(Voc, UnknownCodecGivesOnlyTheReference) {
    EXPECT_EQ(decoded(voc({vocSoundBlock(131, 4, Bytes{0x90, 0x12, 0x34}), vocContinuationBlock(Bytes{1, 2})})),
              (Samples{16 * 256}));
    // A codec byte without a reference sets the codec and produces nothing.
    EXPECT_EQ(decoded(voc({vocSoundBlock(131, 1, {}), vocContinuationBlock(Bytes{0x70})})), (Samples{1792, 2048}));
}

TEST(Voc, TruncatedBlockKeepsEarlierSamples) {
    Bytes b = voc({vocSoundBlock(131, 0, Bytes{0x90, 0x91}), vocSoundBlock(131, 0, Bytes(50, 0x10))});
    // The second block now claims one byte more than is left, so all of it is dropped, not just
    // the missing sample.
    b.resize(b.size() - 1);
    EXPECT_EQ(decoded(b), (Samples{16 * 256, 17 * 256}));
    // Fewer than four bytes for the next block header end the data as well.
    Bytes c = voc({vocSoundBlock(131, 0, Bytes{0x90})});
    c.insert(c.end(), {3, 5, 0});
    EXPECT_EQ(decoded(c), (Samples{16 * 256}));
}

TEST(Voc, FirstBlockOffsetIsHonoured) {
    Bytes b = voc({vocSoundBlock(131, 0, Bytes{0x90})});
    // Move the block two bytes further and point the header at it.
    b.insert(b.begin() + 26, {0xEE, 0xEE});
    b[20] = 28;
    EXPECT_EQ(decoded(b), (Samples{16 * 256}));
}

TEST(Voc, AdpcmMatchesIndependentDecoderOnRandomData) {
    for (std::uint8_t codec : {1, 2, 3}) {
        const Bytes sound = romptest::randomBytes(3000, 77u + codec);
        const Samples got = decoded(voc({vocSoundBlock(131, codec, sound)}));
        EXPECT_EQ(got.size(), adpcmSampleCount(codec, sound.size()));
        EXPECT_EQ(got, referenceAdpcmDecode(codec, sound)) << "codec " << int(codec);
    }
}

TEST(Voc, AdpcmEncoderFollowsASignal) {
    Bytes pcm;
    for (int i = 0; i < 2000; ++i) pcm.push_back(static_cast<std::uint8_t>(128 + 60 * std::sin(i * 0.02)));
    for (std::uint8_t codec : {1, 2, 3}) {
        const Bytes sound = encodeAdpcm(codec, pcm);
        const Samples got = decoded(voc({vocSoundBlock(131, codec, sound)}));
        // Codes are packed several to a byte, so the decoder may return more samples than went in.
        // Fewer would make the loop below read past the end of got.
        ASSERT_GE(got.size(), pcm.size());
        double worst = 0;
        // Dividing by 256 and adding 128 brings a sample back to the 0 to 255 scale of pcm, so the
        // limits below count 8-bit steps.
        for (std::size_t i = 0; i < pcm.size(); ++i) worst = std::max(worst, std::abs(got[i] / 256.0 + 128 - pcm[i]));
        EXPECT_LT(worst, codec == 1 ? 3.0 : 6.0) << "codec " << int(codec);
    }
}

TEST(Voc, HostileSilenceIsCapped) {
    // 300 blocks of 65536 samples ask for 19660800 in all. The decode still succeeds, cut to
    // exactly kMaxVocSamples.
    std::vector<VocBlock> blocks(300, vocSilenceBlock(65536, 0));
    auto s = decodeVoc(voc(blocks));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->data.size(), romp::kMaxVocSamples);
}
