// The recording of the first level played: demo bytes that replay what the world was given, taken
// from a real engine run through the real main loop passes.

#include "app/PlayRecorder.h"
#include "app/MainLoop.h"
#include "app/TestEpisode.h"
#include "game/GameEngine.h"
#include "support/EngineAccess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>

using romp::Controls;
using romp::GameState;
using romp::PlayRecorder;

TEST(DemoBytes, ControlsAsTheInputGivesThemReplayExactly) {
    // Steps made the way the input makes them: pressed only on the step a button goes down.
    std::mt19937 rng(7);
    bool jump = false, fire = false, special = false;
    std::uint8_t previous = 0;
    for (int step = 0; step < 2000; ++step) {
        Controls c;
        c.left = rng() % 3 == 0;
        c.right = rng() % 3 == 0;
        c.up = rng() % 5 == 0;
        c.down = rng() % 5 == 0;
        const bool j = rng() % 4 != 0 ? jump : !jump;
        const bool f = rng() % 3 == 0;
        const bool s = rng() % 7 == 0;
        c.jumpHeld = j;
        c.jumpPressed = j && !jump;
        c.firePressed = f && !fire;
        c.specialPressed = s && !special;
        jump = j, fire = f, special = s;
        const std::uint8_t b = romp::encodeDemoByte(c, previous);
        ASSERT_EQ(romp::decodeDemoByte(b, previous), c) << "step " << step;
        EXPECT_EQ(b & 0x80, 0);
        previous = b;
    }
}

TEST(DemoBytes, JumpHeldFromBeforeTheLevelIsLeftOut) {
    Controls held;
    held.jumpHeld = true;
    Controls press = held;
    press.jumpPressed = true;
    // Held without a press from the first step: never a press in the replay.
    std::uint8_t b = romp::encodeDemoByte(held, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(romp::encodeDemoByte(held, b), 0);
    // Released and pressed again: the press and the hold after it are there.
    b = romp::encodeDemoByte(press, romp::encodeDemoByte(Controls{}, b));
    EXPECT_EQ(b, 0x10);
    EXPECT_EQ(romp::encodeDemoByte(held, b), 0x10);
    EXPECT_EQ(romp::decodeDemoByte(romp::encodeDemoByte(held, b), b), held);
}

TEST(DemoBytes, CommandArgumentsAreQuotedWhenNeeded) {
    EXPECT_EQ(romp::commandArgument("run.bin"), "run.bin");
    EXPECT_EQ(romp::commandArgument("/tmp/a-b/ROMP1.DAT"), "/tmp/a-b/ROMP1.DAT");
    EXPECT_EQ(romp::commandArgument("my run.bin"), "\"my run.bin\"");
    EXPECT_EQ(romp::commandArgument(""), "\"\"");
}

namespace {

constexpr std::int64_t kTick = 16'700'000; // a little over 1/60 s: one tick per pass

struct RecorderFixture : ::testing::Test {
    romptest::TempDir dir;
    romp::Settings settings = romp::defaultSettings();
    romp::Episode episode = romp::catalogueEpisode(1);
    std::unique_ptr<romp::GameEngine> engine = std::make_unique<romp::GameEngine>();
    romp::Input input;
    romp::MainLoop loop{&settings, &input, 0};
    std::array<std::uint8_t, SDL_NUM_SCANCODES> keys{};
    PlayRecorder recorder;
    romp::PassHooks hooks;
    std::int64_t now = 0;
    int ended = 0;

    void SetUp() override {
        episode.archivePath = dir / "ROMP1.DAT";
        romptest::writeFile(episode.archivePath, apptest::buildTestEpisode());
        ASSERT_TRUE(engine->initialise(episode, &settings, nullptr, dir.path()));
        recorder.attach(*engine);
        input.settings = &settings;
        hooks.quitRequested = [] { return false; };
        hooks.toggled = [](romp::DisplayToggle) {};
        hooks.tick = [this](const romp::TickInput& in) {
            recorder.beforeTick(*engine, in);
            engine->tick(in);
            if (recorder.afterTick(*engine)) ++ended;
        };
        hooks.frame = [] {};
        loop.start(now);
    }

    void hold(romp::Action a, bool down) { keys[settings.keys[romp::actionIndex(a)]] = down ? 1 : 0; }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            now += kTick;
            loop.runPass(now, {}, keys, hooks);
        }
    }

    // A fresh engine given the recorded bytes the way `romp-dat play` gives them.
    std::unique_ptr<romp::GameEngine> replay() const {
        auto other = std::make_unique<romp::GameEngine>();
        EXPECT_TRUE(other->initialise(episode, nullptr, nullptr, dir.path()));
        EXPECT_TRUE(other->startNewGame(recorder.header.skill, recorder.header.levelIndex));
        other->setRandomState(recorder.header.randomState);
        std::uint8_t previous = 0;
        for (std::uint8_t b : recorder.bytes) {
            other->worldStep(romp::decodeDemoByte(b, previous));
            previous = b;
        }
        return other;
    }

    void expectSameWorld(const romp::GameEngine& a, const romp::GameEngine& b) const {
        EXPECT_EQ(a.world().player.x, b.world().player.x);
        EXPECT_EQ(a.world().player.y, b.world().player.y);
        EXPECT_EQ(a.world().player.vx, b.world().player.vx);
        EXPECT_EQ(a.world().player.vy, b.world().player.vy);
        EXPECT_EQ(a.world().level.levelTicks, b.world().level.levelTicks);
        EXPECT_EQ(a.stats().score, b.stats().score);
        EXPECT_EQ(a.stats().health, b.stats().health);
        EXPECT_EQ(a.world().randomState, b.world().randomState);
        EXPECT_EQ(a.world().actors.actors.size(), b.world().actors.actors.size());
        EXPECT_EQ(a.world().cameraX, b.world().cameraX);
        EXPECT_EQ(a.world().cameraY, b.world().cameraY);
    }
};

} // namespace

TEST_F(RecorderFixture, NewGameLevelIsRecordedStepForStepUntilItEnds) {
    engine->setState(GameState::ChooseSkill);
    engine->setRandomState(12345); // as after a demo: the recording leaves it as it is
    ticks(1);
    // Hard, confirmed with Jump, which stays held into the level.
    hold(romp::Action::Down, true);
    ticks(1);
    hold(romp::Action::Down, false);
    ticks(1);
    hold(romp::Action::Jump, true);
    ticks(1);
    ASSERT_EQ(engine->state(), GameState::Playing);
    EXPECT_EQ(recorder.phase, PlayRecorder::Phase::Recording);
    EXPECT_EQ(recorder.header.skill, romp::kSkillHard); // the cursor moved down to the third item
    EXPECT_EQ(recorder.header.levelIndex, 0);
    EXPECT_EQ(recorder.header.episode, 1);
    EXPECT_EQ(recorder.header.randomState, 12345u);
    EXPECT_EQ(engine->world().randomState, 12345u);

    ticks(20); // jump still held from the skill screen
    hold(romp::Action::Jump, false);
    hold(romp::Action::Right, true);
    ticks(30);
    hold(romp::Action::Jump, true);
    ticks(12);
    hold(romp::Action::Jump, false);
    hold(romp::Action::Fire, true);
    ticks(3);
    hold(romp::Action::Fire, false);
    ticks(40);
    EXPECT_EQ(recorder.bytes.size(), 105u);
    EXPECT_GT(engine->world().player.x, 100.0f); // the hero ran from its start at x 40
    expectSameWorld(*engine, *replay());

    // An open overlay stands the world still: no bytes.
    hold(romp::Action::Pause, true);
    ticks(1);
    hold(romp::Action::Pause, false);
    ticks(5);
    EXPECT_EQ(engine->overlay(), romp::Overlay::PauseMenu);
    EXPECT_EQ(recorder.bytes.size(), 105u);
    EngineAccess::overlay(*engine) = romp::Overlay::None;
    hold(romp::Action::Left, true);
    ticks(25);
    EXPECT_EQ(recorder.bytes.size(), 130u);
    expectSameWorld(*engine, *replay());
    EXPECT_EQ(ended, 0);

    // A level started over within a tick (as a restored save does, before the world steps) ends
    // the recording; nothing more is added.
    recorder.beforeTick(*engine, input);
    ASSERT_TRUE(engine->startLevel(1));
    engine->worldStep(Controls{});
    EXPECT_TRUE(recorder.afterTick(*engine));
    EXPECT_EQ(recorder.phase, PlayRecorder::Phase::Finished);
    ticks(10);
    EXPECT_EQ(recorder.bytes.size(), 130u);
    EXPECT_EQ(ended, 0);

    const std::string command = recorder.replayCommand("/data/ROMP1.DAT", "/tmp/run one.bin");
    EXPECT_EQ(command,
              "romp-dat play /data/ROMP1.DAT --input \"/tmp/run one.bin\" --digest \"/tmp/run one.bin.digest.txt\"");
}

TEST_F(RecorderFixture, LeavingPlayEndsTheRecordingAndARestoredGameIsNotRecorded) {
    ASSERT_TRUE(engine->startNewGame(romp::kSkillHard, 0));
    recorder.levelStarted(*engine);
    ticks(10);
    EXPECT_EQ(recorder.bytes.size(), 10u);
    EXPECT_EQ(recorder.header.skill, romp::kSkillHard);
    engine->setState(GameState::GameOver);
    ticks(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(recorder.bytes.size(), 10u);

    // Waiting again: a level entered from the title menu (a restored save) starts nothing.
    PlayRecorder fresh;
    fresh.attach(*engine);
    engine->setState(GameState::TitleMenu);
    fresh.beforeTick(*engine, input);
    ASSERT_TRUE(engine->startLevel(1));
    EXPECT_FALSE(fresh.afterTick(*engine));
    EXPECT_EQ(fresh.phase, PlayRecorder::Phase::Waiting);
}

// A save of the same level restored on the level's very first tick: the step count goes from 0 to
// 1 as in a plain step, but the level started over with the save's tally, so the recording ends.
TEST_F(RecorderFixture, SameLevelStartedOverOnItsFirstTickEndsTheRecording) {
    ASSERT_TRUE(engine->startNewGame(romp::kSkillMedium, 0));
    recorder.levelStarted(*engine);
    recorder.beforeTick(*engine, input);
    EngineAccess::stateTicks(*engine) += 1;    // the tick
    EngineAccess::stats(*engine).score = 5000; // the restored tally
    ASSERT_TRUE(engine->startLevel(0));
    engine->worldStep(Controls{});
    ASSERT_EQ(engine->world().level.levelTicks, 1u);
    EXPECT_TRUE(recorder.afterTick(*engine));
    EXPECT_EQ(recorder.phase, PlayRecorder::Phase::Finished);
    EXPECT_TRUE(recorder.bytes.empty());

    // The plain first step of a level is recorded as usual.
    PlayRecorder plain;
    plain.attach(*engine);
    ASSERT_TRUE(engine->startNewGame(romp::kSkillMedium, 0));
    plain.levelStarted(*engine);
    plain.beforeTick(*engine, input);
    engine->tick(input);
    EXPECT_FALSE(plain.afterTick(*engine));
    EXPECT_EQ(plain.bytes.size(), 1u);
}

// God mode and the weapon cheat are not in the demo bytes: the recording ends before the step they
// change, so what was recorded still replays. The screenshot key changes nothing and is recorded.
TEST_F(RecorderFixture, CheatsEndTheRecordingBeforeTheirStep) {
    using romp::HotKey;
    for (const HotKey key : {HotKey::GodMode, HotKey::NextWeapon, HotKey::Screenshot}) {
        PlayRecorder r;
        r.attach(*engine);
        ASSERT_TRUE(engine->startNewGame(romp::kSkillMedium, 0));
        r.levelStarted(*engine);
        for (int i = 0; i < 3; ++i) {
            r.beforeTick(*engine, input);
            engine->tick(input);
            ASSERT_FALSE(r.afterTick(*engine));
        }
        romp::Input keyed;
        keyed.settings = &settings;
        keyed.lastScancode = romp::scancodeOf(key);
        r.beforeTick(*engine, keyed);
        engine->tick(keyed);
        const bool cheat = key != HotKey::Screenshot;
        EXPECT_EQ(r.afterTick(*engine), cheat) << romp::scancodeOf(key);
        EXPECT_EQ(r.phase, cheat ? PlayRecorder::Phase::Finished : PlayRecorder::Phase::Recording)
            << romp::scancodeOf(key);
        EXPECT_EQ(r.bytes.size(), cheat ? 3u : 4u) << romp::scancodeOf(key);
        EngineAccess::stats(*engine).godMode = false;
    }
}

// A button pressed again on the first step after an overlay, when the step before the overlay had
// it too, cannot be told from a hold in the demo bytes: the recording ends before that step.
TEST_F(RecorderFixture, PressTheBytesCannotHoldEndsTheRecording) {
    for (const romp::Action a : {romp::Action::Fire, romp::Action::Jump, romp::Action::Special}) {
        PlayRecorder r;
        r.attach(*engine);
        ASSERT_TRUE(engine->startNewGame(romp::kSkillMedium, 0));
        r.levelStarted(*engine);
        romp::Input in;
        in.settings = &settings;
        const auto i = romp::actionIndex(a);
        in.held[i] = in.pressed[i] = true;
        r.beforeTick(*engine, in);
        engine->tick(in);
        ASSERT_FALSE(r.afterTick(*engine));
        ASSERT_EQ(r.bytes.size(), 1u);
        // An overlay comes and goes (no steps); then the button goes down again.
        EngineAccess::overlay(*engine) = romp::Overlay::PauseMenu;
        in.held[i] = in.pressed[i] = false;
        r.beforeTick(*engine, in);
        engine->tick(in);
        ASSERT_FALSE(r.afterTick(*engine));
        EngineAccess::overlay(*engine) = romp::Overlay::None;
        in.held[i] = in.pressed[i] = true;
        r.beforeTick(*engine, in);
        engine->tick(in);
        EXPECT_TRUE(r.afterTick(*engine)) << int(i);
        EXPECT_EQ(r.phase, PlayRecorder::Phase::Finished);
        EXPECT_EQ(r.bytes.size(), 1u);
    }
}

namespace {

// The line `romp-dat play` writes for the engine's state after step `tick`.
std::string digestLineOf(std::size_t tick, const romp::GameEngine& e) {
    const auto pixel = [](float v) { return std::llround(static_cast<double>(v)); };
    const long long fields[] = {static_cast<long long>(tick),
                                static_cast<long long>(e.state()),
                                pixel(e.world().player.x),
                                pixel(e.world().player.y),
                                e.world().player.onGround ? 1 : 0,
                                e.world().player.climbing ? 1 : 0,
                                e.stats().health,
                                e.stats().lives,
                                e.stats().score,
                                e.stats().weapon,
                                e.stats().ammo,
                                e.world().level.petsRescued,
                                e.world().level.petsTotal,
                                e.world().level.exitUnlocked ? 1 : 0,
                                static_cast<long long>(e.world().actors.actors.size()),
                                e.world().cameraX,
                                e.world().cameraY};
    std::string line;
    for (long long v : fields) line += (line.empty() ? "" : " ") + std::to_string(v);
    return line;
}

} // namespace

// Keys held through the real main loop passes, from the skill screen into the level, after earlier
// play has moved the random state on; the file written as the game writes it, replayed by the real
// `romp-dat play` from its header alone, ends in the state the game was left in.
TEST_F(RecorderFixture, ARecordingOfRealInputReplaysToTheSameEndState) {
    engine->setState(GameState::ChooseSkill);
    engine->setRandomState(987654321u);
    ticks(1);
    hold(romp::Action::Up, true); // Easy, the first item
    ticks(1);
    hold(romp::Action::Up, false);
    hold(romp::Action::Fire, true);
    ticks(1);
    hold(romp::Action::Fire, false);
    ticks(1);
    ASSERT_EQ(engine->state(), GameState::Playing);
    ASSERT_EQ(recorder.phase, PlayRecorder::Phase::Recording);
    EXPECT_EQ(recorder.header.skill, romp::kSkillEasy);
    EXPECT_EQ(engine->world().randomState, 987654321u) << "recording leaves the random state alone";

    const struct {
        romp::Action action;
        bool down;
        int ticks;
    } script[] = {
        {romp::Action::Right, true, 40}, {romp::Action::Jump, true, 15},   {romp::Action::Jump, false, 10},
        {romp::Action::Fire, true, 2},   {romp::Action::Fire, false, 20},  {romp::Action::Right, false, 5},
        {romp::Action::Left, true, 30},  {romp::Action::Special, true, 2}, {romp::Action::Special, false, 60}};
    for (const auto& s : script) {
        hold(s.action, s.down);
        ticks(s.ticks);
    }
    ASSERT_EQ(recorder.phase, PlayRecorder::Phase::Recording);
    ASSERT_GT(recorder.bytes.size(), 150u);

    romptest::writeFile(dir / "run.bin", recorder.fileBytes());
    const auto played = romptest::runProcess(
        ROMP_DAT_EXE,
        {"play", episode.archivePath.string(), "--input", (dir / "run.bin").string(), "--digest", "digest.txt"},
        dir.path());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const auto digest = romptest::readFile(dir / "digest.txt");
    std::string text(digest.begin(), digest.end());
    ASSERT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), recorder.bytes.size());
    text.pop_back();
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), digestLineOf(recorder.bytes.size(), *engine));
    expectSameWorld(*engine, *replay());
}

// What `romp-dat play` makes of the header: the level and skill come from it, and options that
// disagree with it, a damaged header, or a header-less file without --level and --skill are refused.
TEST_F(RecorderFixture, ReplayTakesTheLevelAndSkillFromTheHeader) {
    romp::RecordingHeader h;
    h.levelIndex = 1;
    h.skill = romp::kSkillHard;
    h.randomState = 77;
    romptest::writeFile(dir / "head.bin", romp::recordingFileBytes(h, std::vector<std::uint8_t>(5, 0x02)));
    std::vector<std::uint8_t> damaged = romp::recordingFileBytes(h, {});
    damaged[4] = 9;
    romptest::writeFile(dir / "damaged.bin", damaged);
    romptest::writeFile(dir / "bare.bin", std::vector<std::uint8_t>(5, 0x02));
    const std::string archive = episode.archivePath.string();
    const struct {
        std::vector<std::string> options;
        int exitCode;
        std::string err; // the first line of standard error
    } cases[] = {
        {{"--input", "head.bin"}, 0, ""},
        {{"--input", "head.bin", "--level", "1", "--skill", "0"}, 0, ""},
        {{"--input", "head.bin", "--level", "0"}, 1, "romp-dat: head.bin is a recording of level index 1 at skill 0"},
        {{"--input", "head.bin", "--skill", "1"}, 1, "romp-dat: head.bin is a recording of level index 1 at skill 0"},
        {{"--input", "damaged.bin"},
         1,
         "romp-dat: input file damaged.bin: the recording is of format version 9, not 1"},
        {{"--input", "bare.bin"}, 2, "romp-dat: a recording without a header needs --level and --skill"},
        {{"--input", "bare.bin", "--level", "1", "--skill", "0"}, 0, ""},
    };
    std::vector<std::string> digests;
    for (const auto& c : cases) {
        std::vector<std::string> args = {"play", archive, "--digest", "digest.txt"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = romptest::runProcess(ROMP_DAT_EXE, args, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.options[1] << " " << r.err;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.options[1];
        if (r.exitCode == 0) {
            const auto digest = romptest::readFile(dir / "digest.txt");
            digests.emplace_back(digest.begin(), digest.end());
        }
    }
    // The header and the options play the same level at the same skill.
    ASSERT_EQ(digests.size(), 3u);
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_EQ(digests[0], digests[2]);
    EXPECT_EQ(std::count(digests[0].begin(), digests[0].end(), '\n'), 5);
}
