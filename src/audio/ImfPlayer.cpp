/*
 * Turns a stream of timed register writes into stereo samples, using one of two OPL cores. Loading
 * parses the bytes, picks the core and arms playback; each render call then alternates between
 * issuing the writes that are due and letting the chip run up to the next tick. Position,
 * remaining delay and the part of a tick already rendered persist between calls, so the tempo does
 * not depend on the buffer size.
 */
#include "audio/ImfPlayer.h"

#include "archive/ByteReader.h"

#include <algorithm>
#include <cmath>

namespace romp {
namespace {

constexpr std::int32_t kDefaultRate = 44100;
constexpr std::size_t kCommandSize = 4; // register, value, uint16 delay

void writeSilence(std::int16_t* stereo, int frames) { std::fill(stereo, stereo + 2 * frames, std::int16_t{0}); }

} // namespace

std::vector<ImfCommand> parseImf(std::span<const std::uint8_t> bytes) {
    const std::size_t count = bytes.size() / kCommandSize;
    std::vector<ImfCommand> commands;
    commands.reserve(count);
    ByteReader r(bytes.first(count * kCommandSize));
    for (std::size_t i = 0; i < count; ++i) {
        ImfCommand c;
        c.reg = r.u8();
        c.value = r.u8();
        c.delay = r.u16();
        commands.push_back(c);
    }
    return commands;
}

// samplesPerTick_ reads rate_, so rate_ must stay declared before it in the class. At 44100 a tick
// lasts about 76.51 frames.
ImfPlayer::ImfPlayer(std::int32_t rate)
    : chip_(rate < 1 ? kDefaultRate : rate), accurate_(rate < 1 ? kDefaultRate : rate),
      rate_(rate < 1 ? kDefaultRate : rate), samplesPerTick_(static_cast<double>(rate_) / kImfTickRate) {}

void ImfPlayer::resetChip() {
    if (core_ == OplCore::Accurate)
        accurate_.reset();
    else
        chip_.reset();
}

void ImfPlayer::writeChip(std::uint8_t reg, std::uint8_t value) {
    if (core_ == OplCore::Accurate)
        accurate_.writeRegister(reg, value);
    else
        chip_.writeRegister(reg, value);
}

void ImfPlayer::load(std::span<const std::uint8_t> bytes, bool loop, OplCore core) {
    playing_ = false;
    index_ = 0;
    delay_ = 0;
    // resetChip acts on the core named by core_, so this call must come before core_ changes.
    resetChip(); // the core that played last falls silent
    core_ = core;
    resetChip();
    commands_ = parseImf(bytes);
    loop_ = loop;
    index_ = 0;
    delay_ = 0;
    tickPosition_ = 0.0;
    waitedThisPass_ = false;
    resetChip();
    playing_ = !commands_.empty();
}

// The commands are kept, but only load sets playing_ again.
void ImfPlayer::stop() {
    playing_ = false;
    index_ = 0;
    delay_ = 0;
    resetChip();
}

void ImfPlayer::render(std::int16_t* stereo, int frames, float volume) {
    if (!stereo || frames <= 0) return;
    if (!playing_ || commands_.empty()) {
        writeSilence(stereo, frames);
        return;
    }
    int written = 0;
    while (written < frames) {
        // Execute every command that is due; those with delay 0 run together before the next
        // sample.
        while (delay_ == 0) {
            if (index_ >= commands_.size()) {
                // A looping pass that never waited would never let time pass: end the tune.
                if (!loop_ || !waitedThisPass_) {
                    playing_ = false;
                    writeSilence(stereo + 2 * written, frames - written);
                    return;
                }
                index_ = 0;
                waitedThisPass_ = false;
            }
            const ImfCommand& c = commands_[index_];
            writeChip(c.reg, c.value);
            ++index_;
            delay_ = c.delay;
            if (c.delay > 0) waitedThisPass_ = true;
        }

        const int remaining = frames - written;
        const double untilTick = std::ceil(samplesPerTick_ - tickPosition_);
        // At least one frame, so the loop advances, and no more than the buffer has left. From
        // position 0 at 44100, 77 frames are rendered and about 0.49 carries into the next tick.
        int chunk = untilTick < 1.0 ? 1 : (untilTick >= remaining ? remaining : static_cast<int>(untilTick));
        if (core_ == OplCore::Accurate)
            accurate_.render(stereo + 2 * written, chunk, volume);
        else
            chip_.render(stereo + 2 * written, chunk, volume);
        written += chunk;
        tickPosition_ += chunk;
        // Below about 576 Hz one frame spans several ticks. The check on delay_ keeps it from
        // going negative, which would skip the command loop above; surplus ticks are dropped.
        while (tickPosition_ >= samplesPerTick_) {
            if (delay_ > 0) --delay_;
            tickPosition_ -= samplesPerTick_;
        }
    }
}

} // namespace romp
