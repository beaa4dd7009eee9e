// The Graphics Output protocol.
#pragma once

#include "uefi/guids.h"

namespace velto {

enum EFI_GRAPHICS_PIXEL_FORMAT : uint32_t {
  PixelRedGreenBlueReserved8BitPerColor = 0,
  PixelBlueGreenRedReserved8BitPerColor = 1,
  PixelBitMask = 2,
  PixelBltOnly = 3,
};

struct EFI_PIXEL_BITMASK {
  uint32_t RedMask;
  uint32_t GreenMask;
  uint32_t BlueMask;
  uint32_t ReservedMask;
};

struct EFI_GRAPHICS_OUTPUT_MODE_INFORMATION {
  uint32_t Version;
  uint32_t HorizontalResolution;
  uint32_t VerticalResolution;
  EFI_GRAPHICS_PIXEL_FORMAT PixelFormat;
  EFI_PIXEL_BITMASK PixelInformation;
  uint32_t PixelsPerScanLine;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION) == 36);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE {
  uint32_t MaxMode;
  uint32_t Mode;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* Info;
  uint64_t SizeOfInfo;
  uint64_t FrameBufferBase;
  uint64_t FrameBufferSize;
};
static_assert(offsetof(EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE, FrameBufferBase) == 24);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID;
  using self = EFI_GRAPHICS_OUTPUT_PROTOCOL;

  // The information is a pool block that the caller frees.
  EFI_STATUS (*QueryMode)(self*, uint32_t mode, uint64_t* size, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** information);
  EFI_STATUS (*SetMode)(self*, uint32_t mode);
  void* Blt;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* Mode;
};
static_assert(offsetof(EFI_GRAPHICS_OUTPUT_PROTOCOL, Mode) == 24);

// A protocol without an interface: it only marks the handles that the console writes to.
struct EFI_CONSOLE_OUT_DEVICE {
  static constexpr const EFI_GUID& guid = EFI_CONSOLE_OUT_DEVICE_GUID;
};

}  // namespace velto
