// From the image's UTF-16 load options to the kernel's UTF-8 command line.
#pragma once

#include "uefi/platform.h"

namespace velto {

// Makes the command line and applies the loader's options in it. The caller owns the pool block, which is written
// only on success and may hold the empty string.
EFI_STATUS efi_obtain_command_line(const EFI_LOADED_IMAGE_PROTOCOL* image, char** command_line);

// Measures the raw options, and returns them up to their first NUL or LF in a pool block; null when that cannot be
// allocated. A text beyond the limit is cut at its last blank outside quotes.
char* efi_load_options_to_utf8(const EFI_LOADED_IMAGE_PROTOCOL* image);

}  // namespace velto
