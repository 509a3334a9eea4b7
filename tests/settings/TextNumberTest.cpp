// Numbers read from text: the standard conversion's leading white space, sign and trailing text,
// and nothing for text without digits or beyond 32 bits.

#include "settings/TextNumber.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(TextNumber, ReadsLikeTheStandardConversionWithinThirtyTwoBits) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"42", 42},
        {"  \t7", 7},
        {"+5", 5},
        {"-12", -12},
        {"12abc", 12},
        {"3.9", 3},
        {"0x10", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {" + 4", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(romp::parseInt32(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
