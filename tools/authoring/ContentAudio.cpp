#include "authoring/ContentAudio.h"

#include "archive/DatArchive.h"
#include "archive/FileRead.h"
#include "authoring/EffectSynth.h"
#include "authoring/Imf.h"
#include "authoring/SourceText.h"
#include "authoring/SpeakerText.h"
#include "authoring/TuneCompiler.h"

#include <algorithm>

namespace romp::authoring {
namespace {

namespace fs = std::filesystem;

// The largest content source file read: far more than any hand-written source needs.
constexpr std::uintmax_t kMaxSourceBytes = 16u << 20;

// The files of `folder` whose names end in `extension`, sorted by name; none when the folder is
// missing. Such a name that is a folder, a pipe or another special file is refused, not skipped.
std::optional<std::vector<fs::path>> sourcesIn(const fs::path& folder, const std::string& extension,
                                               std::string* error) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != extension) continue;
        std::error_code statusError;
        if (!it->is_regular_file(statusError)) {
            if (error) *error = it->path().generic_string() + ": not a regular file";
            return std::nullopt;
        }
        files.push_back(it->path());
    }
    if (ec) {
        if (error) *error = folder.generic_string() + ": cannot list the folder: " + ec.message();
        return std::nullopt;
    }
    std::sort(files.begin(), files.end());
    if (!refuseNamesDifferingInCase(files, error)) return std::nullopt;
    return files;
}

std::optional<std::string> readSource(const fs::path& path, std::string* error) {
    auto bytes = readFileBytes(path, kMaxSourceBytes, error);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // Sources written on Windows end their lines with CR LF.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

bool addMusic(const fs::path& contentDir, std::vector<DatWriterEntry>& out, std::string* error) {
    const auto files = sourcesIn(contentDir / "music", ".tune", error);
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
    const auto files = sourcesIn(contentDir / "sounds", ".sfx", error);
    if (!files) return false;
    for (const fs::path& file : *files) {
        const auto text = readSource(file, error);
        if (!text) return false;
        auto effect = synthesizeEffect(*text, file.generic_string(), error);
        if (!effect) return false;
        if (effect->voc.size() > 0xFFFF) {
            if (error)
                *error = file.generic_string() + ":1: the effect makes a file of " +
                         std::to_string(effect->voc.size()) +
                         " bytes, more than the 65535 of one archive entry (shorten it or lower its rate)";
            return false;
        }
        out.push_back(rawEntry(DatKind::Resource, "digi\\" + file.stem().string() + ".voc", std::move(effect->voc)));
    }
    return true;
}

bool addSpeakerBanks(const fs::path& contentDir, std::vector<DatWriterEntry>& out, std::string* error) {
    const auto files = sourcesIn(contentDir / "speaker", ".spk", error);
    if (!files) return false;
    for (const fs::path& file : *files) {
        const auto text = readSource(file, error);
        if (!text) return false;
        const auto effects = compileSpeakerText(*text, file.generic_string(), error);
        if (!effects) return false;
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
    if (!addMusic(contentDir, entries, error) || !addSounds(contentDir, entries, error) ||
        !addSpeakerBanks(contentDir, entries, error))
        return std::nullopt;
    return entries;
}

} // namespace romp::authoring
