#pragma once
// The built-in description of the three episodes: their archives, front-end screens, music,
// levels and demo recordings.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace romp {

struct LevelInfo {
    std::int32_t number = 0; // 1-based, handed to the world when the level starts
    std::string mapName;
    std::string music; // empty: no music change
    std::string hintFile;
    std::string title;
};

struct Episode {
    std::int32_t number = 0;
    std::string title;
    std::string archiveName;
    std::string scoreFile;
    std::string logoPicture;
    std::string logoMusic;
    std::string introPicture;
    std::string titlePicture;
    std::string titleMusic;
    std::string skillPicture;
    std::string statusPicture;
    std::string goodbyeMusic;
    std::vector<LevelInfo> levels;
    std::vector<std::string> demoFiles;
    std::filesystem::path archivePath; // empty in the catalogue; set when the archive is found
};

// The catalogue entry of episode 1, 2 or 3.
Episode catalogueEpisode(int number);

// All three catalogue entries, in episode order.
std::vector<Episode> episodeCatalogue();

} // namespace romp
