// The fake machine's displays and PCI functions.
#pragma once

#include "fake/machine.h"
#include "uefi/graphics.h"
#include "uefi/pci.h"

namespace velto::fake {

using graphics_mode = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

// Its scan lines are eight pixels longer than it is wide.
constexpr graphics_mode mode(uint32_t width, uint32_t height, uint32_t format = 1, EFI_PIXEL_BITMASK masks = {}) {
  return {0, width, height, static_cast<EFI_GRAPHICS_PIXEL_FORMAT>(format), masks, width + 8};
}

struct display : EFI_GRAPHICS_OUTPUT_PROTOCOL {
  explicit display(std::vector<graphics_mode> all_modes, uint32_t current_mode = 0, uint64_t frame_buffer = 0x80000000);
  std::vector<graphics_mode> modes;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE state;
};

struct pci_function : EFI_PCI_IO_PROTOCOL {
  pci_function(uint64_t bus_number, uint16_t class_word, uint16_t command_word);
  uint64_t bus;
  uint16_t device_class;
  uint16_t command;
  bool connected = true;
};

}  // namespace velto::fake
