/*
 * Turns a sound id into two strings: the archive entry of its digitised sample, through a table,
 * and the name of its speaker effect, through a switch. Neither function keeps state, and both
 * return views of string literals, so the results stay valid for the whole run. An id value
 * outside the enum gets an empty sample name but still the "BUMP" effect.
 */
#include "audio/SoundCatalogue.h"

namespace romp {

namespace {

// Sample entries in id order.
// clang-format off
constexpr std::string_view kSampleNames[kSoundCount] = {
    "digi\\1up.voc",      "digi\\aahh!.voc",    "digi\\appear.voc",   "digi\\birds.voc",
    "digi\\bonk.voc",     "digi\\bump.voc",     "digi\\cat.voc",      "digi\\clank.voc",
    "digi\\cool.voc",     "digi\\death.voc",    "digi\\dog.voc",      "digi\\excelent.voc",
    "digi\\explo1.voc",   "digi\\explo2.voc",   "digi\\flag.voc",     "digi\\glass.voc",
    "digi\\awesome2.voc", "digi\\jump.voc",     "digi\\qz1.voc",      "digi\\qz2.voc",
    "digi\\qz3.voc",      "digi\\qz4.voc",      "digi\\ouch.voc",     "digi\\prize.voc",
    "digi\\rok&roll.voc", "digi\\skeldie.voc",  "digi\\skelhit.voc",  "digi\\skid.voc",
    "digi\\skull.voc",    "digi\\granite.voc",  "digi\\slishot1.voc", "digi\\splat1.voc",
    "digi\\splat4.voc",   "digi\\splat5.voc",   "digi\\splat6.voc",   "digi\\storm.voc",
    "digi\\slishot3.voc", "digi\\thump2.voc",   "digi\\whoa.voc",     "digi\\witch.voc",
    "digi\\creak.voc",    "digi\\cyclops.voc",  "digi\\hiss.voc",     "digi\\puke.voc",
    "digi\\vine.voc",     "digi\\tick.voc",     "digi\\bump2.voc",    "digi\\bump3.voc",
};
// clang-format on

} // namespace

std::string_view soundSampleName(SoundId id) {
    // The id is the table index, so the entries must keep the order of the enum values: Jump is 17
    // and picks the eighteenth entry, "digi\\jump.voc".
    const auto i = static_cast<std::size_t>(id);
    return i < kSoundCount ? kSampleNames[i] : std::string_view{};
}

std::string_view soundSpeakerEffectName(SoundId id) {
    switch (id) {
    case SoundId::OneUp:
        return "1UP";
    case SoundId::Death:
    case SoundId::Ouch:
        return "DIE";
    case SoundId::Explo1:
    case SoundId::Explo2:
        return "EXPLODE";
    case SoundId::Jump:
        return "JUMP";
    case SoundId::Prize:
        return "PRIZE";
    case SoundId::Slishot1:
    case SoundId::Slishot3:
        return "SHOOT";
    default:
        return "BUMP";
    }
}

} // namespace romp
