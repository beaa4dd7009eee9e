#pragma once

#include "uefi/graphics.h"

namespace velto {

// Prints the output's modes, whatever the log threshold, and leaves the user up to ten seconds to read them.
void efi_list_graphics_modes(EFI_GRAPHICS_OUTPUT_PROTOCOL* output);

}  // namespace velto
