// Ghoul Romp: entry point. SDL2's main wrapper hands us the arguments in UTF-8.
//
// The run: the command line and the episode, the settings, then either the headless screen dump
// or SDL, the window, input, audio and the engine, the fixed-rate loop, the final save and the
// teardown in a fixed order.

#include "app/CommandLine.h"
#include "app/Discovery.h"
#include "app/Installation.h"
#include "app/MainLoop.h"
#include "app/PlayRecorder.h"
#include "app/ScreenDump.h"
#include "app/StandardOutput.h"
#include "archive/DatArchive.h"
#include "archive/FileWrite.h"
#include "audio/AudioSystem.h"
#include "display/Display.h"
#include "display/FrameBuffer.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "settings/Settings.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include "app/PassTimer.h"

#include <emscripten.h>

#include <functional>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The steady clock never goes backwards, so a change of the system's time cannot make the time
// between two passes negative.
std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Writes the recorded level and names the command that replays it; false when the file could not
// be written.
bool writeRecording(const romp::PlayRecorder& recorder, const fs::path& file, const fs::path& archive) {
    std::string error;
    if (!romp::writeFileSafely(file, recorder.fileBytes(), &error)) {
        std::fprintf(stderr, "Could not save the recording: %s\n", error.c_str());
        return false;
    }
    std::error_code ec;
    const fs::path absoluteFile = fs::absolute(file, ec);
    const fs::path absoluteArchive = fs::absolute(archive, ec);
    std::printf("Recorded %zu world steps; replay with: %s\n", recorder.bytes.size(),
                recorder
                    .replayCommand(absoluteArchive.empty() ? archive : absoluteArchive,
                                   absoluteFile.empty() ? file : absoluteFile)
                    .c_str());
    romp::flushStandardOutput(); // a failure is reported when the run ends
    return true;
}

// The settings file and whether it may be written: a file that is there but could not be read is
// never written over, so the player's own settings are not lost to the defaults.
struct SettingsFile {
    fs::path path;
    bool writable = true;
    std::string lastError; // the failure reported last, so that one fault is told only once

    void save(const romp::Settings& settings) {
        if (!writable) return;
        std::string error;
        if (romp::saveSettings(settings, path, &error) || error == lastError) return;
        std::fprintf(stderr, "Could not save the settings: %s\n", error.c_str());
        lastError = error;
    }
};

// The main loop's passes and what each one needs from SDL: the events since the previous pass and
// the keyboard's state.
struct LoopRun {
    // Neither pointer is owned: both point at locals of `runGame`, which must stay alive until the
    // last pass.
    romp::MainLoop* loop = nullptr;
    const romp::PassHooks* hooks = nullptr;
    std::vector<SDL_Event> events;
#ifdef __EMSCRIPTEN__
    std::function<void()> ended; // after the last pass
    romp::PassTimer timer;
#endif
};

romp::PassResult runOnePass(LoopRun& run) {
    run.events.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) run.events.push_back(event);
    // Read after the event queue is drained, because polling is what brings SDL's key array up to
    // date; the state then matches the events just gathered. The array belongs to SDL and is not
    // freed here. A null array becomes an empty span.
    int keyCount = 0;
    const std::uint8_t* keys = SDL_GetKeyboardState(&keyCount);
    const std::span<const std::uint8_t> keyboard(keys, keys ? static_cast<std::size_t>(keyCount) : 0);
    return run.loop->runPass(steadyNanoseconds(), run.events, keyboard, *run.hooks);
}

#ifdef __EMSCRIPTEN__
// One browser frame: one pass, timed; the loop stops when the engine ends.
void runBrowserFrame(void* argument) {
    LoopRun& run = *static_cast<LoopRun*>(argument);
    // The span measured from here covers the event polling too, not just the ticks and the render.
    const std::int64_t before = steadyNanoseconds();
    const romp::PassResult pass = runOnePass(run);
    const std::int64_t after = steadyNanoseconds();
    if (run.timer.record(pass.ticks, after - before, after)) {
        const romp::PassTimer::Report& r = run.timer.report;
        std::printf("web: %.1f ticks/s, %.1f frames/s, pass (ticks and render) mean %.3f ms, max %.3f ms\n",
                    r.ticksPerSecond, r.framesPerSecond, r.meanMilliseconds, r.maxMilliseconds);
        std::fflush(stdout);
        // The tick total is a 64-bit integer, so it crosses to JavaScript as a double, which is
        // exact up to 2^53.
        EM_ASM(
            {
                if (Module["rompReport"]) Module["rompReport"]($0, $1, $2, $3, $4);
            },
            r.ticksPerSecond, r.framesPerSecond, r.meanMilliseconds, r.maxMilliseconds,
            static_cast<double>(r.totalTicks));
    }
    if (!pass.keepRunning) {
        // Cancelling stops later callbacks but lets this one run on, so `ended` is still called,
        // once.
        emscripten_cancel_main_loop();
        if (run.ended) run.ended();
    }
}
#endif

// The folder holding the running program, as the system knows it (a program started through the
// search path has no folder in its first argument); else the folder of that argument.
fs::path programFolder(const std::string& programPath) {
    if (char* base = SDL_GetBasePath()) {
        const fs::path folder = romp::argumentPath(base);
        SDL_free(base);
        return folder;
    }
    if (programPath.empty()) return {};
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(romp::argumentPath(programPath), ec);
    return ec ? fs::path() : canonical.parent_path();
}

// Where the player's files go: the working folder, or for an installed game the user's data folder
// from SDL (made when missing). Without one the working folder is used, and the player is told.
fs::path playerFolderFor(bool installed, const fs::path& workingFolder) {
    if (!romp::keepsFilesPerUser(installed, workingFolder)) return workingFolder;
    char* pref = SDL_GetPrefPath("", romp::kUserFolderName);
    if (!pref) {
        std::fprintf(stderr, "Cannot use the user data folder (%s); files stay in the current folder.\n",
                     SDL_GetError());
        return workingFolder;
    }
    const fs::path folder = romp::argumentPath(pref);
    SDL_free(pref);
    return folder;
}

// SDL for the run: started before everything that uses it and quit after all of it is gone, since
// the objects of the run are declared after it and so destroyed before it.
class SdlSession {
public:
    SdlSession()
        : started(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0) {}
    ~SdlSession() {
        if (started) SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    const bool started;
};

int runGame(const romp::CommandLine& options, const romp::Episode& episode, romp::Settings& settings,
            const fs::path& playerFolder, SettingsFile& settingsFile) {
    // The teardown is the destructors' in reverse order of these declarations: the engine, the
    // audio device, the archive, the controllers, the window, then SDL.
    const SdlSession sdl;
    if (!sdl.started) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }

    romp::Display display;
    if (!display.open(settings, "Ghoul Romp! \xE2\x80\x94 " + episode.title)) {
        std::fprintf(stderr, "Video initialization failed: %s\n", SDL_GetError());
        return 1;
    }

    auto input = std::make_unique<romp::Input>();
    input->open(&settings);

    // The archive is read once; the audio system and the engine share its bytes. Without a device
    // the game runs silent, and the engine gets no audio system.
    auto archive = std::make_unique<romp::DatArchive>();
    std::string archiveError;
    const bool archiveOpen = archive->open(episode.archivePath, &archiveError);
    auto audio = std::make_unique<romp::AudioSystem>();
    bool audioOpen = false;
    if (archiveOpen) audioOpen = audio->open(archive.get(), &settings);

    auto engine = std::make_unique<romp::GameEngine>();
    const bool engineReady = archiveOpen && engine->initialise(episode, &settings, audioOpen ? audio.get() : nullptr,
                                                               playerFolder, *archive);

    int exitCode = 0;
    if (!engineReady) {
        std::fputs("GameEngine initialization failed.\n", stderr);
        if (!archiveError.empty()) std::fprintf(stderr, "%s\n", archiveError.c_str());
        exitCode = 1;
    } else {
        romp::PlayRecorder recorder;
        const bool recording = !options.recordFile.empty();
        bool recordingSaved = true;
        const auto finishRecording = [&] {
            if (!writeRecording(recorder, romp::argumentPath(options.recordFile), episode.archivePath))
                recordingSaved = false;
        };

        if (recording) recorder.attach(*engine);
        if (options.level > 0 && engine->startNewGame(romp::kSkillMedium, options.level - 1) && recording)
            recorder.levelStarted(*engine);

        auto frame = std::make_unique<romp::FrameBuffer>();
        romp::MainLoop loop(&settings, input.get(), options.smokeFrames);
        romp::PassHooks hooks;
        hooks.quitRequested = [&] { return engine->quitRequested(); };
        hooks.toggled = [&](romp::DisplayToggle toggle) {
            if (toggle == romp::DisplayToggle::Fullscreen) display.applyFullscreen(settings);
            settingsFile.save(settings);
        };
        // The settings changed by the ticks of a pass are applied and saved once, before its frame.
        bool settingsChanged = false;
        hooks.tick = [&](const romp::TickInput& in) {
            if (recording) recorder.beforeTick(*engine, in);
            const romp::GameEngine::TickRequests requests = engine->tick(in);
            if (requests.rebind) input->beginRebind(*requests.rebind);
            settingsChanged = settingsChanged || requests.settingsChanged;
            if (recording && recorder.afterTick(*engine)) finishRecording();
        };
        hooks.frame = [&] {
            if (settingsChanged) {
                display.applyFullscreen(settings);
                audio->applySettings(&settings);
                settingsFile.save(settings);
                settingsChanged = false;
            }
            engine->render(*frame);
            display.present(*frame, settings);
        };

        LoopRun run;
        run.loop = &loop;
        run.hooks = &hooks;
        loop.start(steadyNanoseconds());
#ifdef __EMSCRIPTEN__
        // The browser calls one pass per frame; this call does not return, and everything above
        // stays in place for the passes. When the engine ends, the settings are saved and the page
        // says so.
        run.ended = [&] {
            settingsFile.save(settings);
            audio->shutdown();
            EM_ASM({
                if (Module["rompEnded"]) Module["rompEnded"]();
            });
        };
        emscripten_set_main_loop_arg(runBrowserFrame, &run, 0, 1);
#else
        for (;;) {
            const romp::PassResult pass = runOnePass(run);
            if (!pass.keepRunning) break;
            if (pass.ticks == 0) SDL_Delay(1);
        }
#endif

        settingsFile.save(settings);
        if (recording) {
            if (recorder.phase == romp::PlayRecorder::Phase::Recording)
                finishRecording();
            else if (recorder.phase == romp::PlayRecorder::Phase::Waiting)
                std::fputs("Nothing was recorded: no level was started from a new game.\n", stderr);
        }
        if (!recordingSaved) exitCode = 1;
    }
    return exitCode;
}

// The exit code once standard output is flushed: a failed write of it fails the run.
int checkedStandardOutput(int exitCode) {
    std::string reason;
    if (romp::flushStandardOutput(&reason)) return exitCode;
    std::fprintf(stderr, "Cannot write to standard output: %s\n", reason.c_str());
    // An earlier failure keeps its own code; only a run that would have ended with 0 is turned
    // into 1.
    return exitCode != 0 ? exitCode : 1;
}

int runMain(int argc, char** argv) {
    romp::treatClosedPipeAsWriteError();
    const romp::CommandLine options = romp::parseCommandLine(argc, argv);
    if (options.help) {
        std::fputs(romp::kUsage, stdout);
        return checkedStandardOutput(0);
    }
    if (options.version) {
        std::fputs("ghoul_romp " ROMP_VERSION "\n", stdout);
        return checkedStandardOutput(0);
    }

    const std::string programPath = (argc > 0 && argv[0]) ? argv[0] : "";
    auto folders = romp::candidateDataFolders(options.dataDir, programPath);
    const auto installationFolders = romp::installationDataFolders(programFolder(programPath));
    folders.insert(folders.end(), installationFolders.begin(), installationFolders.end());
    const auto installed = romp::findInstalledEpisodes(folders);
    const romp::Episode* episode = romp::selectEpisode(installed, options.episode);
    if (!episode) {
        std::fputs(romp::kNoArchiveMessage, stderr);
        return 1;
    }

    romp::Settings settings = romp::defaultSettings();
    std::error_code ec;
    const fs::path currentFolder = fs::current_path(ec);
    if (ec) {
        std::fprintf(stderr, "Cannot determine the current folder: %s\n", ec.message().c_str());
        return 1;
    }
    const fs::path playerFolder =
        playerFolderFor(romp::playsInstalledEpisode(*episode, installationFolders), currentFolder);
    SettingsFile settingsFile;
    settingsFile.path = playerFolder / romp::kSettingsFileName;
    std::string settingsError;
    bool settingsMissing = false;
    if (!romp::loadSettings(settings, settingsFile.path, &settingsError, &settingsMissing) && !settingsMissing) {
        std::fprintf(stderr, "Settings: %s\nThe game goes on with the default settings and leaves the file as it is.\n",
                     settingsError.c_str());
        settingsFile.writable = false;
    }
    if (options.fullscreen) settings.fullscreen = true;
    if (options.oplCore) settings.oplCore = *options.oplCore;

    if (!options.dumpDir.empty()) {
        const romp::ScreenDumpResult dump = romp::runScreenDump(*episode, &settings, playerFolder, options.dumpDir);
        for (const std::string& line : dump.errors) std::fputs(line.c_str(), stderr);
        std::fputs(dump.out.c_str(), stdout);
        return checkedStandardOutput(dump.exitCode);
    }
    romp::CommandLine runOptions = options;
    if (playerFolder != currentFolder && !options.recordFile.empty())
        runOptions.recordFile =
            romp::utf8Text(romp::playerFilePath(romp::argumentPath(options.recordFile), playerFolder));
    return checkedStandardOutput(runGame(runOptions, *episode, settings, playerFolder, settingsFile));
}

} // namespace

int main(int argc, char** argv) {
    // Memory that runs out (a huge archive on a small machine) ends the run like any other failure.
    try {
        return runMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("Not enough memory to run the game.\n", stderr);
        return 1;
    }
}
