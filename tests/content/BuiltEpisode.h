#pragma once
// Where the content tests find our episode: the archive the build made from content/, when this
// configuration builds it, and the content folder itself.

#include <gtest/gtest.h>

#include <filesystem>

namespace contenttest {

#ifdef ROMP_EPISODE_DAT
inline const std::filesystem::path kEpisode = ROMP_EPISODE_DAT;
#define REQUIRE_EPISODE() (void)0
#else
inline const std::filesystem::path kEpisode;
#define REQUIRE_EPISODE() GTEST_SKIP() << "the episode is not built in this configuration"
#endif
inline const std::filesystem::path kContent = ROMP_CONTENT_DIR;

} // namespace contenttest
