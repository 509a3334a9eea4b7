// Unpacks the input: the first two bytes give the unpacked size, the rest is the stored stream.

#include "archive/Unpack.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint16_t expected = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    auto out = romp::unpackEntry({data + 2, size - 2}, expected);
    if (out && out->size() != (expected == 0 ? size - 2 : expected)) std::abort();
    return 0;
}
