// Decodes the input as a Creative Voice File and checks what comes out.

#include "audio/Voc.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sample = romp::decodeVoc({data, size});
    if (!sample) return 0;
    if (sample->data.empty() || sample->data.size() > romp::kMaxVocSamples) std::abort();
    // 1 000 000 / (256 - tc) for tc 0..255, or the 8000 Hz default.
    if (sample->rate < 3906 || sample->rate > 1000000) std::abort();
    return 0;
}
