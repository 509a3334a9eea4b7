/*
 * Builds the episode's audio entries from three folders of text sources. The three add functions
 * share one pattern: list the files with their extension, read each through readSource, compile
 * it, and append an entry named after the file's stem. They append to one vector owned by
 * buildAudioEntries, which runs them in a fixed order and drops everything collected if one of
 * them fails.
 */
#include "authoring/ContentAudio.h"

#include "archive/DatArchive.h"
#include "authoring/EffectSynth.h"
#include "authoring/Imf.h"
#include "authoring/SourceText.h"
#include "authoring/SpeakerText.h"
#include "authoring/TuneCompiler.h"

#include <algorithm>

namespace romp::authoring {
namespace {

namespace fs = std::filesystem;

// The result of the read is held in a non-const variable so its string can be moved out. Every CR
// is removed, not only those before an LF, and line numbers do not change because the LFs stay.
std::optional<std::string> readSource(const fs::path& path, std::string* error) {
    auto read = readSourceFile(path, error);
    if (!read) return std::nullopt;
    std::string text = std::move(*read);
    // Sources written on Windows end their lines with CR LF.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// An empty file list is a success that adds nothing. After a failure the vector may already hold
// entries for earlier files, so the caller must discard it.
bool addMusic(const fs::path& contentDir, std::vector<DatWriterEntry>& out, std::string* error) {
    const auto files = sourceFilesWithExtension(contentDir / "music", ".tune", error);
    if (!files) return false;
    for (const fs::path& file : *files) {
        const auto text = readSource(file, error);
        if (!text) return false;
        const auto tune = compileTune(*text, file.generic_string(), error);
        if (!tune) return false;
        std::vector<std::uint8_t> bytes = encodeImf(tune->commands);
        if (bytes.size() > 0xFFFF) {
            if (error)
                *error = file.generic_string() + ":1: the tune compiles to " + std::to_string(bytes.size()) +
                         " bytes, more than the 65535 of one archive entry";
            return false;
        }
        out.push_back(rawEntry(DatKind::Resource, file.stem().string() + ".imf", std::move(bytes)));
    }
    return true;
}

bool addSounds(const fs::path& contentDir, std::vector<DatWriterEntry>& out, std::string* error) {
    const auto files = sourceFilesWithExtension(contentDir / "sounds", ".sfx", error);
    if (!files) return false;
    for (const fs::path& file : *files) {
        const auto text = readSource(file, error);
        if (!text) return false;
        auto effect = synthesizeEffect(*text, file.generic_string(), error);
        if (!effect) return false;
        // The size is checked before the bytes are moved out of effect below, while they are still
        // there to be counted in the message.
        if (effect->voc.size() > 0xFFFF) {
            if (error)
                *error = file.generic_string() + ":1: the effect makes a file of " +
                         std::to_string(effect->voc.size()) +
                         " bytes, more than the 65535 of one archive entry (shorten it or lower its rate)";
            return false;
        }
        // The doubled backslash is a single character in the stored name: door.sfx becomes
        // digi\door.voc.
        out.push_back(rawEntry(DatKind::Resource, "digi\\" + file.stem().string() + ".voc", std::move(effect->voc)));
    }
    return true;
}

bool addSpeakerBanks(const fs::path& contentDir, std::vector<DatWriterEntry>& out, std::string* error) {
    const auto files = sourceFilesWithExtension(contentDir / "speaker", ".spk", error);
    if (!files) return false;
    for (const fs::path& file : *files) {
        const auto text = readSource(file, error);
        if (!text) return false;
        const auto effects = compileSpeakerText(*text, file.generic_string(), error);
        if (!effects) return false;
        // The bank encoder knows nothing of the source file, so its message is caught here and
        // given the file name before it reaches the caller.
        std::string bankError;
        auto bank = encodeSpeakerBank(*effects, &bankError);
        if (!bank) {
            if (error) *error = file.generic_string() + ":1: " + bankError;
            return false;
        }
        out.push_back(rawEntry(DatKind::SpeakerBank, file.stem().string() + ".snd", std::move(*bank)));
    }
    return true;
}

} // namespace

std::optional<std::vector<DatWriterEntry>> buildAudioEntries(const fs::path& contentDir, std::string* error) {
    std::vector<DatWriterEntry> entries;
    // The || chain stops at the first function that returns false, so its message is not
    // overwritten by a later one. The same order decides the order of the entries.
    if (!addMusic(contentDir, entries, error) || !addSounds(contentDir, entries, error) ||
        !addSpeakerBanks(contentDir, entries, error))
        return std::nullopt;
    return entries;
}

} // namespace romp::authoring
