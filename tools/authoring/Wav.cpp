/*
 * Turns interleaved 16-bit samples into RIFF/WAVE bytes and back, in memory or through a file.
 * Encoding checks its arguments, has wavHeader lay out the first 44 bytes and appends the samples;
 * decoding walks the chunks until it has taken a data chunk. Failures travel up as an empty result
 * or false, with the reason in the caller's optional error string.
 */
#include "authoring/Wav.h"

#include "archive/ByteReader.h"
#include "archive/FileRead.h"
#include "archive/FileWrite.h"

#include <iterator>

namespace romp::authoring {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::size_t kHeaderSize = 44; // RIFF header, "fmt " chunk of 16 bytes, "data" chunk header

// Stores the low 16 bits of v, low byte first on any host, and drops the rest: 0x1234 becomes 34
// 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// T appears only in the return type, so callers must name it; a null error just loses the message.
template <typename T>
std::optional<T> fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

} // namespace

std::vector<std::uint8_t> wavHeader(int channels, int rate, std::uint64_t frames) {
    if (channels < 1 || channels > 16 || rate < 1) return {};
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * (kBitsPerSample / 8);
    // Dividing the limit instead of multiplying frames keeps the check itself from overflowing 64
    // bits. The RIFF size also covers the 36 header bytes after its own field, so stereo (4 bytes
    // a frame) allows at most 1073741814 frames.
    if (frames > (0xFFFFFFFFull - (kHeaderSize - 8)) / blockAlign) return {};
    const auto dataBytes = static_cast<std::uint32_t>(frames * blockAlign);
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize);
    putTag(out, "RIFF");
    // The RIFF size leaves out the 8 bytes of its tag and itself: 100 data bytes give 136.
    put32(out, static_cast<std::uint32_t>(dataBytes + kHeaderSize - 8));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate) * blockAlign);
    put16(out, blockAlign);
    put16(out, kBitsPerSample);
    putTag(out, "data");
    put32(out, dataBytes);
    return out;
}

std::optional<std::vector<std::uint8_t>> encodeWav(std::span<const std::int16_t> samples, int channels, int rate,
                                                   std::string* error) {
    using Bytes = std::vector<std::uint8_t>;
    if (channels < 1 || channels > 16)
        return fail<Bytes>(error, "WAV channel count " + std::to_string(channels) + " is not 1..16");
    if (rate < 1) return fail<Bytes>(error, "WAV sample rate " + std::to_string(rate) + " is not positive");
    // Relies on the channel check above, since a count of 0 would divide by zero here.
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        return fail<Bytes>(error,
                           "WAV sample count " + std::to_string(samples.size()) + " is not a whole number of frames");
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(samples.size()) * 2;
    if (dataBytes + kHeaderSize - 8 > 0xFFFFFFFFull) return fail<Bytes>(error, "WAV data does not fit 4 GiB");

    // The checks above match wavHeader's own limits, so the header cannot come back empty at this
    // point.
    Bytes out = wavHeader(channels, rate, samples.size() / static_cast<std::size_t>(channels));
    out.reserve(kHeaderSize + static_cast<std::size_t>(dataBytes));
    // The cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

bool writeWavFile(const std::filesystem::path& path, std::span<const std::int16_t> samples, int channels, int rate,
                  std::string* error) {
    auto bytes = encodeWav(samples, channels, rate, error);
    if (!bytes) return false;
    return writeFileSafely(path, *bytes, error);
}

std::optional<WavData> decodeWav(std::span<const std::uint8_t> bytes, std::string* error) {
    ByteReader r(bytes);
    if (r.fixedString(4) != "RIFF") return fail<WavData>(error, "not a RIFF file");
    // The declared RIFF size is read past and not used; the bytes really present bound the walk.
    r.u32();
    if (r.fixedString(4) != "WAVE") return fail<WavData>(error, "not a WAVE file");

    WavData wav;
    bool haveFormat = false;
    // Fewer than 8 bytes cannot hold a chunk's tag and size, so a short tail ends the walk without
    // an error of its own.
    while (r.ok() && r.remaining() >= 8) {
        const std::string tag = r.fixedString(4);
        const std::uint32_t size = r.u32();
        if (size > r.remaining()) return fail<WavData>(error, "chunk '" + tag + "' runs past the end of the file");
        // A separate reader confines the field reads to this chunk, while r moves on by the
        // declared size however much of the chunk is used.
        ByteReader chunk(r.bytes(size));
        if (size % 2 == 1 && r.remaining() > 0) r.skip(1); // chunks are padded to even sizes
        if (tag == "fmt ") {
            const std::uint16_t format = chunk.u16();
            wav.channels = chunk.u16();
            wav.rate = static_cast<int>(chunk.u32());
            // The byte rate and block align are passed over; the frame size is worked out from the
            // channel count instead.
            chunk.u32();
            chunk.u16();
            const std::uint16_t bits = chunk.u16();
            if (!chunk.ok()) return fail<WavData>(error, "format chunk is too short");
            if (format != kFormatPcm || bits != kBitsPerSample)
                return fail<WavData>(error, "not 16-bit PCM (format " + std::to_string(format) + ", " +
                                                std::to_string(bits) + " bits)");
            // Keeps the frame size below from being 0. A rate above 2147483647 turns negative in
            // the cast and is refused here too.
            if (wav.channels < 1 || wav.rate < 1) return fail<WavData>(error, "format chunk has no channels or rate");
            haveFormat = true;
        } else if (tag == "data") {
            if (!haveFormat) return fail<WavData>(error, "data chunk before the format chunk");
            const std::size_t frameBytes = static_cast<std::size_t>(wav.channels) * 2;
            // Rounds down to whole frames: 10 bytes of stereo make 10 / 4 = 2 frames, so 4
            // samples, and the last 2 bytes are ignored.
            const std::size_t count = (size / frameBytes) * static_cast<std::size_t>(wav.channels);
            wav.samples.resize(count);
            for (std::size_t i = 0; i < count; ++i) wav.samples[i] = chunk.i16();
            // The first data chunk ends the walk; whatever follows it is not looked at.
            return wav;
        }
    }
    return fail<WavData>(error, haveFormat ? "no data chunk" : "no format chunk");
}

std::optional<WavData> readWavFile(const std::filesystem::path& path, std::string* error) {
    // The largest file a RIFF header's 32-bit size can describe.
    constexpr std::uintmax_t kMaxWavBytes = 0xFFFFFFFFull + 8;
    auto bytes = readFileBytes(path, kMaxWavBytes, error);
    if (!bytes) return std::nullopt;
    return decodeWav(*bytes, error);
}

} // namespace romp::authoring
