#include "app/ScreenDump.h"

#include "app/CommandLine.h"
#include "archive/FileRead.h"
#include "display/Bmp.h"
#include "display/FrameBuffer.h"
#include "game/GameEngine.h"
#include "level/LevelLoader.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace romp {

namespace {

struct ScriptedSteps {
    int count;
    Controls controls;
};

Controls only(bool Controls::*field) {
    Controls c;
    if (field) c.*field = true;
    return c;
}

} // namespace

ScreenDumpResult runScreenDump(const Episode& episode, Settings* settings, const std::filesystem::path& workingFolder,
                               const std::string& dumpDir) {
    ScreenDumpResult result;
    const std::filesystem::path folder = argumentPath(dumpDir);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        result.errors.push_back("Cannot create the dump folder " + dumpDir + (ec ? ": " + ec.message() : "") + "\n");
        result.exitCode = 1;
        return result;
    }

    // The engine is large (levels, actors and tables): keep it off the stack.
    auto engine = std::make_unique<GameEngine>();
    std::string reason;
    if (!engine->initialise(episode, settings, nullptr, workingFolder, &reason)) {
        result.errors.emplace_back("Failed to initialize GameEngine.\n");
        if (!reason.empty()) result.errors.push_back(reason + "\n");
        result.exitCode = 1;
        return result;
    }
    auto frame = std::make_unique<FrameBuffer>();

    bool allWritten = true;
    const auto dump = [&](const char* name) {
        engine->render(*frame);
        const std::filesystem::path path = folder / name;
        std::string error;
        if (!writeBmp(*frame, path, &error)) {
            // The writer's message names the path first; the reason follows it.
            const std::string named = "cannot write " + pathForMessage(path) + ": ";
            const std::string reason = error.rfind(named, 0) == 0 ? error.substr(named.size()) : error;
            result.errors.push_back("Could not write " + utf8Text(path) + (reason.empty() ? "" : ": " + reason) + "\n");
            allWritten = false;
        }
    };

    engine->setState(GameState::TitleMenu);
    dump(kDumpFileNames[0]);
    engine->setState(GameState::ChooseSkill);
    dump(kDumpFileNames[1]);

    // A level that cannot start is named and fails the run, but the images are written all the same.
    bool allStarted = true;
    const auto start = [&](std::int32_t levelIndex) {
        if (engine->startNewGame(kSkillMedium, levelIndex)) return;
        allStarted = false;
        const std::vector<LevelInfo>& levels = engine->episode().levels;
        if (levels.empty()) {
            result.errors.push_back("Could not start level " + std::to_string(levelIndex + 1) + ": episode " +
                                    std::to_string(engine->episode().number) + " has no levels\n");
            return;
        }
        const auto last = static_cast<std::int32_t>(levels.size() - 1);
        const LevelInfo& info = levels[static_cast<std::size_t>(std::clamp(levelIndex, 0, last))];
        std::string why;
        loadLevel(engine->archive(), info.mapName, &why);
        result.errors.push_back("Could not start level " + std::to_string(info.number) + " (map '" + info.mapName +
                                "')" + (why.empty() ? "" : ": " + why) + "\n");
    };

    // The steps are taken whether or not the level started: a world step does nothing outside play,
    // so an episode without levels shows the current state, and a tenth level that cannot be loaded
    // leaves the first level playing on for those steps.
    start(0);
    const ScriptedSteps script[] = {
        {110, only(nullptr)}, {25, only(&Controls::right)}, {1, only(&Controls::firePressed)}, {6, only(nullptr)}};
    for (const ScriptedSteps& s : script)
        for (int i = 0; i < s.count; ++i) engine->worldStep(s.controls);
    dump(kDumpFileNames[2]);

    start(9);
    for (int i = 0; i < 60; ++i) engine->worldStep(Controls{});
    dump(kDumpFileNames[3]);

    if (!allWritten || !allStarted) {
        result.exitCode = 1;
        return result;
    }
    result.out = "Dumped gameplay/UI verification BMPs to " + dumpDir + "\n";
    return result;
}

} // namespace romp
