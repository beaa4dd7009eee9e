// What a graphics mode's pixels look like.
#pragma once

#include "uefi/graphics.h"

namespace velto {

using mode_information = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

// Whether the mode has a frame buffer that the kernel could draw in.
inline bool is_usable(const mode_information& mode) { return mode.PixelFormat <= PixelBitMask; }

// From a mask's lowest set bit to its highest, holes included.
struct bit_span {
  uint8_t bits;
  uint8_t shift;
};

inline bit_span span_of(uint32_t mask) {
  if (mask == 0) return {};
  const int shift = __builtin_ctz(mask);
  return {static_cast<uint8_t>(32 - __builtin_clz(mask) - shift), static_cast<uint8_t>(shift)};
}

// The formats that are not given as masks, as masks too.
inline EFI_PIXEL_BITMASK masks_of(const mode_information& mode) {
  if (mode.PixelFormat == PixelBitMask) return mode.PixelInformation;
  if (mode.PixelFormat == PixelRedGreenBlueReserved8BitPerColor) return {0xff, 0xff00, 0xff0000, 0xff000000};
  return {0xff0000, 0xff00, 0xff, 0xff000000};
}

// The span of all four masks together. Where they leave gaps, this is more than the record's bits_per_pixel.
inline uint8_t depth_of(const mode_information& mode) {
  const EFI_PIXEL_BITMASK masks = masks_of(mode);
  return span_of(masks.RedMask | masks.GreenMask | masks.BlueMask | masks.ReservedMask).bits;
}

}  // namespace velto
