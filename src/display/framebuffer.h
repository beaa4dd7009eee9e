#pragma once

#include "kernel_records.h"

namespace velto {

// Picks a graphics output, sets the requested mode if it can, and fills the record from the mode then in force. It
// fails, silently and with the record untouched, only when no output has a usable mode in force.
EFI_STATUS efi_configure_framebuffer(display_info_record* record);

}  // namespace velto
