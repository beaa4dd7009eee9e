// The kernel as the image build embeds it.
#pragma once

#include <stdint.h>

namespace velto {

extern "C" {
// zstd frames, which end where the trailer begins.
extern const uint8_t compressed_payload[];
// The kernel's size, a little-endian u32 at any alignment.
extern const uint8_t payload_size_trailer[4];
// How much of the kernel, from its start, is code.
extern const uint32_t image_code_size;
}

}  // namespace velto
