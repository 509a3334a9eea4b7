#pragma once
// An installed game: where the installation keeps the episode, whether the episode played came from
// there, and so whether the player's files (settings, save slots, high scores, screenshots,
// recordings) go to the user's own data folder instead of the working folder.
//
// The rule: the game counts as installed when the episode it plays was found in the installation's
// data folder, that is after none of the folders searched before it had the archive. A game started
// from its build tree or from an unpacked zip finds its episode beside the program first and is not
// installed. An installed game still keeps its files in the working folder when a settings file is
// already there, so that settings kept there before are not lost.

#include "catalogue/Episode.h"

#include <filesystem>
#include <string>
#include <vector>

namespace romp {

// The user data folder's name (under ~/.local/share on Linux, %APPDATA% on Windows).
inline constexpr const char* kUserFolderName = "ghoul-romp";

// The installation's data folders, searched after the other candidate folders: the one found
// relative to the program's folder (so an unpacked package works wherever it lies), then the one
// the build's install prefix names. Empty entries are left out; the two may be the same folder.
std::vector<std::filesystem::path> installationDataFolders(const std::filesystem::path& programFolder);

// Whether `episode` was found in one of `installationFolders`.
bool playsInstalledEpisode(const Episode& episode, const std::vector<std::filesystem::path>& installationFolders);

// Whether the player's files go to the user data folder: an installed game whose working folder
// holds no settings file yet.
bool keepsFilesPerUser(bool installed, const std::filesystem::path& workingFolder);

// Where a file named on the command line goes: a bare file name goes into `playerFolder`, a name
// with a folder in it stays as given (relative to the working folder).
std::filesystem::path playerFilePath(const std::filesystem::path& given, const std::filesystem::path& playerFolder);

} // namespace romp
