#pragma once
// The IMF music player: a stream of OPL2 register writes, each followed by a wait in ticks of
// 1/576.4162640901933 s. The player owns the chip, steps through the writes at the tick rate and
// renders the chip's output on demand (pull style, from the audio callback).

#include "audio/OplAccurate.h"
#include "audio/OplChip.h"
#include "settings/Settings.h"

#include <cstdint>
#include <span>
#include <vector>

namespace romp {

struct ImfCommand {
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    std::uint16_t delay = 0; // ticks to wait after this write
};

// Timer clock 1 193 181.6666667 Hz / 2070: the IMF tick rate.
inline constexpr double kImfTickRate = 576.4162640901933;

// The commands of an IMF entry: 4 bytes each from offset 0; a trailing part shorter than 4 bytes
// is ignored.
std::vector<ImfCommand> parseImf(std::span<const std::uint8_t> bytes);

class ImfPlayer {
public:
    // `rate` below 1 becomes 44 100.
    explicit ImfPlayer(std::int32_t rate = 44100);

    // Replaces the stream with the entry's commands and starts it from the first command with a
    // freshly reset chip. A stream without commands does not play. `core` plays it until the next
    // load.
    void load(std::span<const std::uint8_t> bytes, bool loop, OplCore core = OplCore::Standard);

    // Silences the chip and forgets the position.
    void stop();

    // Fills `stereo` with `frames` stereo frames: the music, or silence when nothing plays.
    void render(std::int16_t* stereo, int frames, float volume);

    bool playing() const { return playing_; }
    bool looping() const { return loop_; }
    std::int32_t rate() const { return rate_; }
    double samplesPerTick() const { return samplesPerTick_; }
    double tickPosition() const { return tickPosition_; }
    std::size_t index() const { return index_; }
    std::int32_t delay() const { return delay_; }
    const std::vector<ImfCommand>& commands() const { return commands_; }
    const OplChip& chip() const { return chip_; }
    OplCore core() const { return core_; }
    const OplAccurate& accurateChip() const { return accurate_; }

private:
    void resetChip();
    void writeChip(std::uint8_t reg, std::uint8_t value);

    OplChip chip_;
    OplAccurate accurate_;
    OplCore core_ = OplCore::Standard;
    std::int32_t rate_ = 44100;
    double samplesPerTick_ = 44100.0 / kImfTickRate;
    double tickPosition_ = 0.0;
    std::vector<ImfCommand> commands_;
    std::size_t index_ = 0;
    std::int32_t delay_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    // A waiting command (delay above 0) ran since the stream last started from command 0; a
    // looping pass without one would never let time pass.
    bool waitedThisPass_ = false;
};

} // namespace romp
