#pragma once
// Sound effects synthesised from short text descriptions into Creative Voice Files. A
// description is a file of directives ('#' starts a comment; an indented line continues the
// directive above):
//
//   rate 11025            sample rate in Hz, 4000..22050 (rounded to the nearest the file can state)
//   codec adpcm4          how the samples are stored: pcm8, adpcm4, adpcm26 or adpcm2
//   length 0.4            seconds
//   level 0.9             the loudest sample after mixing, 0.05..1 of full scale (default 0.9)
//   seed 7                start of the noise generator (default 1)
//   echo delay=0.08 feedback=0.4      a decaying repeat of the whole mix (optional)
//
// and one or more layers, mixed together. A layer is a waveform keyword (sine, square, saw,
// triangle, noise, or voice for a sung vowel) followed by KEY=VALUE settings:
//
//   start=0 dur=0.2       where the layer sounds, in seconds (dur defaults to the rest)
//   amp=1                 loudness before the mix is scaled to the level
//   attack=0.002 release=0.01 decay=0
//                         envelope: linear rise, linear fall at the end, and (when decay > 0) an
//                         exponential fall with that time constant in seconds
//   freq=440 or freq=a4->a5 curve=exp
//                         pitch in Hz or as a note, optionally sliding over the layer (curve exp
//                         or lin); for noise the rate at which a new random value is drawn
//   notes=c5,e5,g5 step=0.06
//                         a row of pitches, each held for `step` seconds (replaces freq)
//   vibrato=6:0.5         pitch wobble, Hz : semitones
//   tremolo=8:0.6         loudness wobble, Hz : depth 0..1
//   duty=0.5              share of each square cycle spent high
//   lowpass=3000->300 highpass=200 bandpass=800->2000 q=2
//                         filters (Hz, optionally sliding like freq), resonance q
//   vowel=a->o breath=0.1 for voice: the vowel (a e i o u) moving from one to the other, and
//                         how much breath noise is mixed in
//   repeat=3 every=0.15   the layer sounds that many times, `every` seconds apart
//
// Every number is deterministic: the same description gives the same file on every machine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace romp::authoring {

struct SynthesizedEffect {
    int rate = 0;                  // the rate the file states
    std::uint8_t codec = 0;        // the codec byte of the sound block
    std::vector<std::uint8_t> pcm; // the mix as 8-bit unsigned samples, before encoding
    std::vector<std::uint8_t> voc; // the whole Creative Voice File
};

// Fails with "label:line: message" on the first fault.
std::optional<SynthesizedEffect> synthesizeEffect(std::string_view text, std::string_view label,
                                                  std::string* error = nullptr);

} // namespace romp::authoring
