/*
 * Feeds unpackEntry hand-made code streams and the output of the packer, and compares the bytes
 * that come back. Unpacking has two stages: variable-width dictionary codes are turned into bytes,
 * then runs marked by 0x90 are expanded until the expected size is reached. The hand-made streams
 * pin down single rules of each stage, while the Pack tests send larger data through both
 * directions.
 */
#include "archive/Unpack.h"
#include "authoring/Pack.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using romp::unpackEntry;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes 9-bit (or wider) codes least significant bit first, for hand-made streams.
Bytes codes(const std::vector<std::pair<unsigned, int>>& list) {
    Bytes out;
    std::uint64_t acc = 0;
    int bits = 0;
    for (auto [code, width] : list) {
        // New codes go in above the bits still waiting. For 0x41 and 257 at 9 bits, the first
        // leaves byte 0x41 and one spare bit; 257 << 1 = 0x202 then gives 0x02 and two spare bits,
        // which end up as the last 0x02.
        acc |= static_cast<std::uint64_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    // The last partial byte is filled up with zero bits.
    if (bits) out.push_back(static_cast<std::uint8_t>(acc));
    return out;
}

Bytes nineBit(const std::vector<unsigned>& list) {
    std::vector<std::pair<unsigned, int>> w;
    for (unsigned c : list) w.push_back({c, 9});
    return codes(w);
}

} // namespace

TEST(Unpack, FirstCodeAloneFillsOneByte) {
    Bytes in = nineBit({0x41, 0x42, 0x43});
    auto out = unpackEntry(in, 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, Bytes{0x41});
}

TEST(Unpack, CodeUnderDefinitionRepeatsPreviousString) {
    // These bytes are the 9-bit codes 0x41 and 257. Code 257 is the next free one and not defined
    // yet, so it means the previous string plus its own first byte: A, then AA.
    auto out = unpackEntry(Bytes{0x41, 0x02, 0x02}, 3);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (Bytes{0x41, 0x41, 0x41}));
}

TEST(Unpack, RunLengthStage) {
    struct Case {
        std::vector<unsigned> stream;
        std::uint16_t size;
        Bytes expected;
    };
    // The number after 0x90 is the whole length of the run, counting the byte already written, so
    // 0x41 0x90 0x05 gives five bytes and not six. A count of 0 stands for a literal 0x90, which
    // can itself be repeated, as the last case shows.
    const Case cases[] = {
        {{0x41, 0x90, 0x05}, 5, Bytes(5, 0x41)},          {{0x41, 0x90, 0x00}, 2, Bytes{0x41, 0x90}},
        {{0x41, 0x90, 0xFF}, 10, Bytes(10, 0x41)},        // run cut at the expected size
        {{0x90, 0x03, 0x41}, 3, Bytes{0x00, 0x00, 0x41}}, // run before any byte repeats 0
        {{0x90, 0x00, 0x90, 0x03}, 3, Bytes(3, 0x90)},
    };
    for (const Case& c : cases) {
        auto out = unpackEntry(nineBit(c.stream), c.size);
        ASSERT_TRUE(out) << "size " << c.size;
        EXPECT_EQ(*out, c.expected);
    }
}

TEST(Unpack, EscapeCarriesAcrossClearCode) {
    // 0x41, escape, clear, then 4: the run count after the clear applies to 0x41.
    auto out = unpackEntry(nineBit({0x41, 0x90, 256, 0x04}), 4);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, Bytes(4, 0x41));
}

TEST(Unpack, Failures) {
    struct Case {
        const char* what;
        Bytes stored;
        std::uint16_t size;
    };
    // Each size asks for more than the stream yields before its bad code or its end, so the
    // decoder cannot finish early and succeed.
    const Case cases[] = {
        {"first code above 256", nineBit({257}), 1},
        {"leading clear code", nineBit({256, 0x41}), 1},
        {"code beyond next free code", nineBit({0x41, 258}), 3},
        {"code above 256 after clear", nineBit({0x41, 256, 300}), 3},
        {"two clears in a row too early", nineBit({0x41, 256, 256, 0x42}), 2},
        {"input ends early", nineBit({0x41, 0x42}), 3},
        {"empty input", Bytes{}, 1},
    };
    for (const Case& c : cases) EXPECT_FALSE(unpackEntry(c.stored, c.size)) << c.what;
}

// A size of 0 marks data stored without packing, not an empty result.
TEST(Unpack, ZeroSizeReturnsInputUnchanged) {
    Bytes in{1, 2, 3};
    auto out = unpackEntry(in, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, in);
}

TEST(Unpack, WidthGrowsWhenNextCodeReachesAPowerOfTwo) {
    // 0x41 followed by codes 257, 258, ... each being the code under definition: the strings grow
    // by one byte each (A, AA, AAA, ...), and code 512 onwards must be read 10 bits wide.
    std::vector<std::pair<unsigned, int>> list{{0x41, 9}};
    std::size_t total = 1;
    int width = 9;
    unsigned next = 257;
    std::size_t len = 1;
    while (next < 600) {
        list.push_back({next, width});
        len += 1;
        total += len;
        ++next;
        // Code 511 is the last one written with 9 bits: next then becomes 512 = 1 << 9 and the
        // width goes to 10. The loop adds 343 codes, so total ends at 1 + 2 + ... + 344 = 59340,
        // which fits the 16-bit size.
        if (next == (1u << width) && width < 12) ++width;
    }
    auto out = unpackEntry(codes(list), static_cast<std::uint16_t>(total));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, Bytes(total, 0x41));
}

TEST(Pack, RoundTripsEveryKindOfData) {
    std::vector<std::pair<const char*, Bytes>> inputs;
    inputs.push_back({"random", romptest::randomBytes(65535, 1)});
    inputs.push_back({"small random", romptest::randomBytes(300, 2)});
    Bytes runs;
    // Run lengths go 1, 2, 3 and so on up to 362, past what a one-byte count can hold. At i = 240
    // the value is 1680 mod 256 = 0x90, so the escape byte gets a long run too.
    for (int i = 0; runs.size() < 65535; ++i)
        runs.insert(runs.end(), static_cast<std::size_t>(i % 700 + 1), static_cast<std::uint8_t>(i * 7));
    runs.resize(65535);
    inputs.push_back({"run-heavy", runs});
    Bytes escapes = romptest::randomBytes(40000, 3);
    for (std::size_t i = 0; i < escapes.size(); i += 3) escapes[i] = 0x90;
    // Besides every third byte, 600 escape bytes in a row.
    for (std::size_t i = 1000; i < 1600; ++i) escapes[i] = 0x90;
    inputs.push_back({"0x90-heavy", escapes});
    Bytes text;
    while (text.size() < 60000)
        for (char c : std::string("the ghoul romps in the graveyard at night. "))
            text.push_back(static_cast<std::uint8_t>(c));
    inputs.push_back({"repetitive", text});
    inputs.push_back({"single byte", Bytes{0x90}});
    inputs.push_back({"zeros", Bytes(65535, 0)});

    for (const auto& [what, input] : inputs) {
        const Bytes packed = romp::authoring::packEntry(input);
        // The size is a 16-bit number, which is why no input is longer than 65535 bytes.
        auto out = unpackEntry(packed, static_cast<std::uint16_t>(input.size()));
        ASSERT_TRUE(out) << what;
        EXPECT_EQ(*out, input) << what;
    }
}

TEST(Pack, LongStreamsFillTheDictionaryAndClear) {
    // 65535 random bytes emit far more than 3839 codes, so the encoder must clear and the decoder
    // must follow; the packed stream is also checked to hold at least one clear code.
    const Bytes input = romptest::randomBytes(65535, 99);
    const Bytes runs = romp::authoring::runLengthEncode(input);
    const Bytes lzw = romp::authoring::lzwEncode(runs);
    // 4096 codes of 12 bits take 6144 bytes, so a longer stream must hold more codes than the
    // dictionary has room for.
    EXPECT_GT(lzw.size(), 4096u * 12 / 8);
    auto out = unpackEntry(lzw, static_cast<std::uint16_t>(input.size()));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, input);
}
