#pragma once

#include "uefi/platform.h"

namespace velto {

// Publishes what the kernel expects and enters it. It returns only on failure, and then withdraws the display
// record but leaves the other tables published.
EFI_STATUS efi_finish_boot(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL* loaded_image, uint64_t image_base,
                           const char* command_line);

}  // namespace velto
