/*
 * Composes OPL2 music as a list of register writes with delays and flattens it to bytes.
 * ImfBuilder appends each write to commands_, while wait lengthens the delay of the last command
 * where it can. lastB0_ remembers each channel's key register so that a note can be released at
 * its own pitch. busyTune shows the order of calls: chip setup, instruments, then notes and waits.
 */
#include "authoring/Imf.h"

#include <cmath>

namespace romp::authoring {
namespace {

constexpr double kChipRate = 49715.90277777778; // chip clock / 72

} // namespace

std::vector<std::uint8_t> encodeImf(std::span<const ImfCommand> commands) {
    std::vector<std::uint8_t> out;
    out.reserve(commands.size() * 4);
    for (const ImfCommand& c : commands) {
        // The delay goes low byte first: 36 ticks become 0x24 0x00.
        out.push_back(c.reg);
        out.push_back(c.value);
        out.push_back(static_cast<std::uint8_t>(c.delay & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c.delay >> 8));
    }
    return out;
}

// Inverts the chip's pitch rule, hz = fnum * rate / 2^(20 - block). 440 Hz in block 4 gives 440 *
// 65536 / 49715.9, or 580; one block lower doubles it to 1160.
int fnumForFrequency(double hz, int block) {
    return static_cast<int>(std::lround(hz * std::ldexp(1.0, 20 - block) / kChipRate));
}

ImfBuilder& ImfBuilder::write(std::uint8_t reg, std::uint8_t value) {
    commands_.push_back(ImfCommand{reg, value, 0});
    return *this;
}

ImfBuilder& ImfBuilder::wait(std::uint32_t ticks) {
    // Waits add up on the last command until its delay is full. After a command with no delay,
    // 70000 ticks put 65535 on it and 4465 on a filler write. An empty list gets a filler first,
    // and a wait of 0 adds nothing. `last` is taken after write, which may move the elements.
    while (ticks > 0) {
        if (commands_.empty() || commands_.back().delay == 0xFFFF) write(0x00, 0x00);
        ImfCommand& last = commands_.back();
        const std::uint32_t room = 0xFFFFu - last.delay;
        const std::uint32_t add = ticks < room ? ticks : room;
        last.delay = static_cast<std::uint16_t>(last.delay + add);
        ticks -= add;
    }
    return *this;
}

// `channel` must be 0 to 8. Channel 3 has its modulator at 0x08 and its carrier at 0x0B, so the
// first two writes go to 0x28 and 0x2B. The 0xC0 register is per channel, not per operator.
ImfBuilder& ImfBuilder::instrument(int channel, const OplInstrument& in) {
    const std::uint8_t m = kChannelModulatorSlot[channel];
    const std::uint8_t c = static_cast<std::uint8_t>(m + 3);
    write(static_cast<std::uint8_t>(0x20 + m), in.modulatorChar);
    write(static_cast<std::uint8_t>(0x20 + c), in.carrierChar);
    write(static_cast<std::uint8_t>(0x40 + m), in.modulatorLevel);
    write(static_cast<std::uint8_t>(0x40 + c), in.carrierLevel);
    write(static_cast<std::uint8_t>(0x60 + m), in.modulatorAttack);
    write(static_cast<std::uint8_t>(0x60 + c), in.carrierAttack);
    write(static_cast<std::uint8_t>(0x80 + m), in.modulatorSustain);
    write(static_cast<std::uint8_t>(0x80 + c), in.carrierSustain);
    write(static_cast<std::uint8_t>(0xE0 + m), in.modulatorWave);
    write(static_cast<std::uint8_t>(0xE0 + c), in.carrierWave);
    write(static_cast<std::uint8_t>(0xC0 + channel), in.feedbackConnection);
    return *this;
}

ImfBuilder& ImfBuilder::noteOn(int channel, int fnum, int block) {
    // The low byte goes first so that the pitch is complete when the key bit arrives. For fnum 580
    // (0x244) in block 4, 0xA0 gets 0x44 and 0xB0 gets 0x32.
    write(static_cast<std::uint8_t>(0xA0 + channel), static_cast<std::uint8_t>(fnum & 0xFF));
    const auto b0 = static_cast<std::uint8_t>(0x20 | ((block & 7) << 2) | ((fnum >> 8) & 3));
    lastB0_[channel] = b0;
    write(static_cast<std::uint8_t>(0xB0 + channel), b0);
    return *this;
}

ImfBuilder& ImfBuilder::noteOff(int channel) {
    // Clearing only the key bit turns 0x32 into 0x12, so the release fades at the same pitch.
    lastB0_[channel] = static_cast<std::uint8_t>(lastB0_[channel] & ~0x20);
    write(static_cast<std::uint8_t>(0xB0 + channel), lastB0_[channel]);
    return *this;
}

std::vector<ImfCommand> busyTune(int seconds, bool rhythm) {
    ImfBuilder b;
    b.write(0x01, 0x20); // waveform select on
    b.write(0xBD, 0xC0); // deep tremolo and vibrato
    // In rhythm mode channels 6 to 8 belong to the drums and are not keyed as notes.
    const int melodic = rhythm ? 6 : 9;
    for (int ch = 0; ch < 9; ++ch) {
        OplInstrument in;
        in.modulatorChar = static_cast<std::uint8_t>(0x20 | (ch % 2 ? 0x40 : 0x80) | (1 + ch % 4));
        in.carrierChar = static_cast<std::uint8_t>(0x20 | (ch % 3 == 0 ? 0xC0 : 0x00) | 0x01);
        // The level part runs from 10 to 34, inside its six bits, so it leaves the scaling bits
        // alone.
        in.modulatorLevel = static_cast<std::uint8_t>(0x40 | (10 + 3 * ch));
        in.carrierLevel = static_cast<std::uint8_t>(ch % 2 ? 0x80 : 0x00);
        in.modulatorAttack = static_cast<std::uint8_t>(0xC4 + ch % 3);
        in.carrierAttack = static_cast<std::uint8_t>(0xA3 + (ch % 4) * 0x10);
        in.modulatorSustain = 0x25;
        in.carrierSustain = static_cast<std::uint8_t>(0x34 + ch % 5);
        in.modulatorWave = static_cast<std::uint8_t>(ch % 4);
        in.carrierWave = static_cast<std::uint8_t>((ch + 1) % 4);
        in.feedbackConnection = static_cast<std::uint8_t>(((ch % 7) << 1) | (ch == 4 ? 1 : 0));
        b.instrument(ch, in);
    }
    if (rhythm) {
        // Drum pitches: channels 6..8 keep fnum and block without their key bit.
        b.write(0xA6, 0x57).write(0xB6, 0x09);
        b.write(0xA7, 0x20).write(0xB7, 0x0A);
        b.write(0xA8, 0x80).write(0xB8, 0x09);
        // Sets the rhythm bit 0x20 and repeats 0xC0, since a write replaces the whole register.
        b.write(0xBD, 0xE0);
    }

    // A two-bar phrase of fourths and fifths, one step every 36 ticks (about 1/16 s).
    // clang-format off
    static constexpr int kSteps[16] = {0, 7, 5, 12, 3, 10, 7, 14, 0, 5, 7, 12, 10, 5, 3, 7};
    // clang-format on
    constexpr int kStepTicks = 36;
    const int steps = static_cast<int>(std::lround(seconds * kImfTickRate / kStepTicks));
    for (int s = 0; s < steps; ++s) {
        for (int ch = 0; ch < melodic; ++ch) {
            // All channels start at step 0; at step 1 only channels 3 and 7 re-key.
            if ((s + ch) % 4 != 0 && s >= 1) continue; // each channel re-keys every fourth step
            // Channel 4 at step 0 takes kSteps[12], 10, plus 4: 14 semitones above 110 Hz, about
            // 247 Hz.
            const int semitone = kSteps[(s + ch * 3) % 16] + 4 * (ch % 3);
            const double hz = 110.0 * std::pow(2.0, semitone / 12.0);
            const int block = 2 + ch % 3;
            // The chip starts a note when the key bit rises from 0 to 1, so a sounding channel
            // must be released first.
            b.noteOff(ch);
            b.noteOn(ch, fnumForFrequency(hz, block), block);
        }
        if (rhythm) {
            // The low five bits key the drums. Step 2 gives 0xF8, bass and snare; step 5 gives
            // 0xE5, hi-hat and tom.
            const std::uint8_t drums =
                static_cast<std::uint8_t>(0xE0 | (s % 2 ? 0x01 : 0x10) | (s % 4 == 2 ? 0x08 : 0) |
                                          (s % 8 == 5 ? 0x04 : 0) | (s % 16 == 15 ? 0x02 : 0));
            b.write(0xBD, 0xE0);
            b.write(0xBD, drums);
        }
        b.wait(kStepTicks);
    }
    // Releases all notes, then waits one more step so that their fade can be heard.
    for (int ch = 0; ch < melodic; ++ch) b.noteOff(ch);
    if (rhythm) b.write(0xBD, 0xE0);
    b.wait(kStepTicks);
    return b.commands();
}

} // namespace romp::authoring
