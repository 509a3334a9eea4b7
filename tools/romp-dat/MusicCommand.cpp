// romp-dat render-music: an IMF music entry through the game's player into a WAV file.

#include "Commands.h"

#include "archive/DatArchive.h"
#include "archive/FileWrite.h"
#include "audio/ImfPlayer.h"
#include "authoring/Wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <vector>

namespace rompdat {
namespace {

constexpr const char* kUsage =
    "romp-dat render-music ARCHIVE NAME OUT.wav --seconds S [--loop] [--core standard|accurate]";
constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Bounds the memory used: both buffers below are sized by this, not by the length of the tune.
constexpr int kBlockFrames = 4096; // frames rendered and written at a time
// A 16-bit stereo WAV holds at most this many frames (its sizes are 32-bit).
constexpr double kMaxFrames = (4294967295.0 - 36.0) / 4.0;

// strtod also accepts "inf" and "nan", which isfinite turns away; a number too large for a double,
// such as 1e999, is caught through errno. The sign is left to the caller.
bool parseSeconds(const std::string& text, double& seconds) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    seconds = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(seconds);
}

} // namespace

// Checks the whole command line and the length before touching the archive, then loads the entry
// into the player and streams its sound to the file block by block.
int cmdRenderMusic(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\n"
                    "Plays the IMF music entry NAME (kind 32) of ARCHIVE through the game's OPL2\n"
                    "synthesiser at full volume and writes exactly round(S x 44100) frames of 44 100 Hz\n"
                    "16-bit stereo to OUT.wav. S may have decimals. With --loop the tune starts again\n"
                    "after its last command; otherwise silence follows its end. --core accurate plays\n"
                    "it through the integer model of the OPL2 chip instead of the synthesiser.\n",
                    kUsage);
        return kExitOk;
    }
    Args positional;
    bool loop = false;
    bool haveSeconds = false;
    double seconds = 0.0;
    romp::OplCore core = romp::OplCore::Standard;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--loop") {
            loop = true;
        } else if (args[i] == "--seconds") {
            if (i + 1 >= args.size()) return usageError("--seconds needs a number", kUsage);
            if (!parseSeconds(args[++i], seconds) || seconds < 0.0)
                return usageError("--seconds must be a number of seconds, 0 or more", kUsage);
            haveSeconds = true;
        } else if (args[i] == "--core") {
            if (i + 1 >= args.size()) return usageError("--core needs standard or accurate", kUsage);
            const std::string& value = args[++i];
            if (value == "standard")
                core = romp::OplCore::Standard;
            else if (value == "accurate")
                core = romp::OplCore::Accurate;
            else
                return usageError("--core must be standard or accurate", kUsage);
        } else if (args[i].size() > 2 && args[i].compare(0, 2, "--") == 0) {
            // Words with a single dash, such as "-x", are not caught here; they count as
            // positional arguments and can fail the count of three below.
            return usageError("unknown option '" + args[i] + "'", kUsage);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 3) return usageError("render-music takes ARCHIVE NAME OUT.wav", kUsage);
    if (!haveSeconds) return usageError("--seconds is required", kUsage);
    // 0.5 seconds gives 22050 frames. The limit works out at 1073741814 whole frames, about 6
    // hours 45 minutes. It is tested while the count is still a double, since converting a value
    // out of range to an integer is undefined.
    const double frameCount = std::round(seconds * kRate);
    if (frameCount > kMaxFrames) return usageError("--seconds is too long for one WAV file", kUsage);
    const auto frames = static_cast<std::uint64_t>(frameCount);

    romp::DatArchive archive;
    std::string error;
    if (!archive.open(positional[0], &error)) return dataError(error.empty() ? "archive holds no entries" : error);
    const std::string& name = positional[1];
    const std::string what = "music entry '" + name + "'";
    // Looked up before it is read, so that a missing entry and one that cannot be unpacked get
    // different messages.
    if (!archive.find(romp::DatKind::Resource, name)) return dataError(what + " is not in the archive");
    auto bytes = archive.read(romp::DatKind::Resource, name);
    if (!bytes) return dataError(what + " cannot be unpacked");
    // An entry shorter than one command loads nothing: the player stays silent, as in the game.

    romp::ImfPlayer player(kRate);
    player.load(*bytes, loop, core);

    const std::string& outPath = positional[2];
    // Written piece by piece to a new file that replaces the old one only once it is complete.
    romp::SafeFileWriter out;
    if (!out.open(std::filesystem::path(outPath), &error)) return dataError(error);
    // The header goes out first and already states the final frame count, so the loop below must
    // write exactly `frames` frames for the sizes in it to be true.
    if (!out.write(romp::authoring::wavHeader(kChannels, kRate, frames), &error)) return dataError(error);

    std::vector<std::int16_t> block(static_cast<std::size_t>(kBlockFrames) * kChannels);
    std::vector<std::uint8_t> blockBytes(block.size() * 2);
    for (std::uint64_t done = 0; done < frames;) {
        // The last block is cut to what remains: 44100 frames make ten blocks of 4096 and one of
        // 3140. With 0 frames the loop is skipped and the file holds just the header.
        const int n = static_cast<int>(std::min<std::uint64_t>(kBlockFrames, frames - done));
        player.render(block.data(), n, 1.0f);
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) * kChannels; ++i) {
            // WAV samples are little-endian, so the bytes are split by hand and come out the same
            // on any processor. Going through the unsigned type keeps the bit pattern: -2 becomes
            // 0xFFFE, written as FE FF.
            const auto v = static_cast<std::uint16_t>(block[i]);
            blockBytes[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
            blockBytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        const std::size_t byteCount = static_cast<std::size_t>(n) * kChannels * 2;
        // Just the first `byteCount` bytes are passed on, because after a short last block the
        // rest of the buffer still holds samples of the block before.
        if (!out.write(std::span<const std::uint8_t>(blockBytes.data(), byteCount), &error)) return dataError(error);
        done += static_cast<std::uint64_t>(n);
    }
    // Until this succeeds the output file has not been replaced, so its failure has to fail the
    // command too.
    if (!out.commit(&error)) return dataError(error);
    return kExitOk;
}

} // namespace rompdat
