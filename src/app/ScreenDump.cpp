#include "app/ScreenDump.h"

#include "app/CommandLine.h"
#include "display/Bmp.h"
#include "display/FrameBuffer.h"
#include "game/GameEngine.h"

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
    if (!engine->initialise(episode, settings, nullptr, workingFolder)) {
        result.errors.emplace_back("Failed to initialize GameEngine.\n");
        result.exitCode = 1;
        return result;
    }
    auto frame = std::make_unique<FrameBuffer>();

    bool allWritten = true;
    const auto dump = [&](const char* name) {
        engine->render(*frame);
        const std::filesystem::path path = folder / name;
        if (!writeBmp(*frame, path)) {
            result.errors.push_back("Could not write " + utf8Text(path) + "\n");
            allWritten = false;
        }
    };

    engine->setState(GameState::TitleMenu);
    dump(kDumpFileNames[0]);
    engine->setState(GameState::ChooseSkill);
    dump(kDumpFileNames[1]);

    // The steps are taken whether or not the level started: a world step does nothing outside play,
    // so an episode without levels shows the current state, and a tenth level that cannot be loaded
    // leaves the first level playing on for those steps.
    engine->startNewGame(kSkillMedium, 0);
    const ScriptedSteps script[] = {
        {110, only(nullptr)}, {25, only(&Controls::right)}, {1, only(&Controls::firePressed)}, {6, only(nullptr)}};
    for (const ScriptedSteps& s : script)
        for (int i = 0; i < s.count; ++i) engine->worldStep(s.controls);
    dump(kDumpFileNames[2]);

    engine->startNewGame(kSkillMedium, 9);
    for (int i = 0; i < 60; ++i) engine->worldStep(Controls{});
    dump(kDumpFileNames[3]);

    if (!allWritten) {
        result.exitCode = 1;
        return result;
    }
    result.out = "Dumped gameplay/UI verification BMPs to " + dumpDir + "\n";
    return result;
}

} // namespace romp
