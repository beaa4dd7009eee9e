#pragma once

#include "uefi/platform.h"

namespace velto {

// Builds the device tree, leaves boot services and enters the kernel. It returns only on failure, having released
// the buffers that it took.
EFI_STATUS efi_handoff_and_exit(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL* loaded_image,
                                uint64_t image_base, const char* command_line);

}  // namespace velto
