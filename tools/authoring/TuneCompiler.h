#pragma once
// The note notation of our tunes, compiled to IMF register writes for the OPL2. A tune is a text
// file of directives ('#' starts a comment; an indented line continues the directive above):
//
//   tempo 120                  beats per minute
//   steps 4                    steps per beat (4: a step is a sixteenth note); default 4
//   instrument lead m.mult=2 m.tl=30 m.ar=15 m.dr=4 m.sl=3 m.rr=6 c.tl=4 c.dr=2 fb=5
//                              operator registers: "m." the modulator, "c." the carrier, each with
//                              mult 0..15, tl 0..63, ar dr sl rr 0..15, ws 0..3, ksl 0..3 and the
//                              flags sus vib am ksr 0..1; fb 0..7 and add 0..1 for the channel.
//                              Defaults: mult 1, ar 15, rr 5, sus 1, m.tl 63, all else 0.
//   rhythm bd=kick@c2 hs=hats@c5 tc=toms@g3
//                              percussion mode: channel 6 plays the bass drum (instrument kick),
//                              channel 7 the hi-hat (its modulator) and snare (its carrier),
//                              channel 8 the tom-tom (modulator) and cymbal (carrier), each
//                              channel tuned to the note after '@'. Channels 6..8 are then taken.
//   voice melody channel=0 instrument=lead
//   voice beat drums           the percussion voice (needs a rhythm line)
//   pattern A                  a block of music, one line per voice:
//       melody c5:2 e5 g5:4 r:2 @bell c6:6 |
//       beat   k:4 h s:2 kh:4 s:4
//   song A A B A+5 B*2         the order of the patterns: "+N"/"-N" transposes the melodic voices
//                              by N semitones, "*N" repeats
//
// Pattern words: a note (c4 is middle C; sharps "#", flats "b") or a rest "r" or ".", each with an
// optional ":STEPS" length that also holds for the following words of the same line (a line starts
// at 1 step); "@NAME" switches the voice's instrument from there on; "|" marks a bar and is
// skipped. Drum words combine the letters k (bass drum), s (snare), t (tom-tom), c (cymbal) and
// h (hi-hat). Every voice line of a pattern must add up to the same number of steps; voices left
// out of a pattern rest. The stream ends, ready to loop, when the song's last step ends.

#include "audio/ImfPlayer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace romp::authoring {

struct CompiledTune {
    std::vector<ImfCommand> commands;
    std::uint32_t totalTicks = 0; // sum of every command's delay: one pass of the song
    double seconds() const { return totalTicks / kImfTickRate; }
};

// Fails with "label:line: message" on the first fault.
std::optional<CompiledTune> compileTune(std::string_view text, std::string_view label, std::string* error = nullptr);

} // namespace romp::authoring
