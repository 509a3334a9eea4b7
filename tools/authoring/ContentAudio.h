#pragma once
// The sound of our own episode, built from the text sources under a content folder:
//   music/NAME.tune    a tune in the note notation (TuneCompiler.h)    -> kind 32 "NAME.imf"
//   sounds/NAME.sfx    an effect description (EffectSynth.h)           -> kind 32 "digi\NAME.voc"
//   speaker/NAME.spk   speaker effects as divisor lists (SpeakerText.h) -> kind 8  "NAME.snd"
// Other files in those folders are left alone, and a missing folder adds nothing.

#include "authoring/DatWriter.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace romp::authoring {

// Every audio entry, in a fixed order (music, sounds, speaker banks; each sorted by file name).
// Fails on the first faulty source with "path:line: message".
std::optional<std::vector<romp::authoring::DatWriterEntry>> buildAudioEntries(const std::filesystem::path& contentDir,
                                                                              std::string* error = nullptr);

} // namespace romp::authoring
