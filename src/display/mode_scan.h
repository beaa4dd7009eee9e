#pragma once

#include "display/pixel_format.h"

namespace velto {

// True selects the mode and ends the scan. The context is a number or an address, as the callback likes.
using mode_scan_callback = bool (*)(const mode_information* information, uint32_t mode, uintptr_t context);

// Offers every mode that can be queried, in order. Returns the one selected, else the context's low 32 bits.
uint32_t efi_scan_graphics_modes(EFI_GRAPHICS_OUTPUT_PROTOCOL* output, mode_scan_callback callback, uintptr_t context);

}  // namespace velto
