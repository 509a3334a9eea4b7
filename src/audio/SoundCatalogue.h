#pragma once
// The game's 48 sound effects: each has a digitised sample in the archive (kind 32) and a
// square-wave substitute from the speaker bank, chosen by effect name.

#include <cstdint>
#include <string_view>

namespace romp {

enum class SoundId : std::uint8_t {
    OneUp = 0,
    Aahh = 1,
    Appear = 2,
    Birds = 3,
    Bonk = 4,
    Bump = 5,
    Cat = 6,
    Clank = 7,
    Cool = 8,
    Death = 9,
    Dog = 10,
    Excelent = 11,
    Explo1 = 12,
    Explo2 = 13,
    Flag = 14,
    Glass = 15,
    Awesome2 = 16,
    Jump = 17,
    Qz1 = 18,
    Qz2 = 19,
    Qz3 = 20,
    Qz4 = 21,
    Ouch = 22,
    Prize = 23,
    RokRoll = 24,
    SkelDie = 25,
    SkelHit = 26,
    Skid = 27,
    Skull = 28,
    Granite = 29,
    Slishot1 = 30,
    Splat1 = 31,
    Splat4 = 32,
    Splat5 = 33,
    Splat6 = 34,
    Storm = 35,
    Slishot3 = 36,
    Thump2 = 37,
    Whoa = 38,
    Witch = 39,
    Creak = 40,
    Cyclops = 41,
    Hiss = 42,
    Puke = 43,
    Vine = 44,
    Tick = 45,
    Bump2 = 46,
    Bump3 = 47,
};

inline constexpr int kSoundCount = 48;

// Archive entry (kind 32) of the id's sample, e.g. "digi\\jump.voc"; empty for ids of 48 or more.
std::string_view soundSampleName(SoundId id);

// Name of the speaker effect that stands in for the id when samples are off ("BUMP" for most).
std::string_view soundSpeakerEffectName(SoundId id);

} // namespace romp
