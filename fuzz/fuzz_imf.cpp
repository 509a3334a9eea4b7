// Loads the input as an IMF stream (looping when the first byte has bit 7 set; through the
// accurate core when bit 6 is set) and renders a few hundred frames in uneven buffers. Checks
// that the player never writes past a buffer and that left and right stay equal. The player runs
// at 11 025 frames a second, so those frames cover about twenty ticks of the stream (as many as a
// few thousand at 44 100) at a quarter of the work.

#include "audio/ImfPlayer.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static romp::ImfPlayer player(11025);
    const bool loop = size > 0 && (data[0] & 0x80) != 0;
    const bool accurate = size > 0 && (data[0] & 0x40) != 0;
    player.load({data, size}, loop, accurate ? romp::OplCore::Accurate : romp::OplCore::Standard);
    constexpr int kSizes[] = {1, 77, 300, 3};
    constexpr std::int16_t kGuard = 0x7A5A;
    std::vector<std::int16_t> buffer;
    for (int n : kSizes) {
        buffer.assign(static_cast<std::size_t>(n) * 2 + 2, kGuard);
        player.render(buffer.data(), n, 1.0f);
        if (buffer[static_cast<std::size_t>(n) * 2] != kGuard || buffer[static_cast<std::size_t>(n) * 2 + 1] != kGuard)
            std::abort();
        for (int i = 0; i < n; ++i)
            if (buffer[2 * static_cast<std::size_t>(i)] != buffer[2 * static_cast<std::size_t>(i) + 1]) std::abort();
    }
    return 0;
}
