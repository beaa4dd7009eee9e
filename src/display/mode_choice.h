#pragma once

#include "uefi/graphics.h"

namespace velto {

// Carries out graphics_request short of setting the mode. Returns the mode to set: the current one unless the request
// names another that can be had.
uint32_t efi_choose_graphics_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL* output);

}  // namespace velto
