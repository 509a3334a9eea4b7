// The update switches of the golden images and the replay digests: only "1" asks the tests to write
// their expected files afresh, so that ROMP_UPDATE_GOLDEN=0 (or an empty value) compares them.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char* kVariable = "ROMP_UPDATE_SWITCH_TEST";

void setVariable(const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(kVariable, value ? value->c_str() : "");
#else
    if (value)
        setenv(kVariable, value->c_str(), 1);
    else
        unsetenv(kVariable);
#endif
}

TEST(UpdateSwitch, OnlyTheValueOneAsksForNewFiles) {
    struct Case {
        std::optional<std::string> value;
        bool update;
    };
    const Case cases[] = {{std::nullopt, false}, {"", false},    {"0", false}, {"1", true},
                          {"10", false},         {"yes", false}, {" 1", false}};
    for (const Case& c : cases) {
        setVariable(c.value);
        EXPECT_EQ(romptest::updateRequested(kVariable), c.update) << (c.value ? "'" + *c.value + "'" : "unset");
    }
    setVariable(std::nullopt);
}

} // namespace
