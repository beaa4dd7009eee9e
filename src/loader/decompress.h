// Unpacking the carried kernel, in one call, straight into its place.
#pragma once

#include "uefi/types.h"

namespace velto {

// The page block that holds zstd's context.
extern uint64_t decomp_workspace;
extern uint64_t decomp_workspace_size;

// Allocates the workspace and reports the kernel's size.
EFI_STATUS efi_prepare_decompression(uint64_t* image_size);

// Releases the workspace whatever the outcome. On success the kernel's code is ready to run.
EFI_STATUS efi_decompress_image(uint64_t image_base, uint64_t image_size);

}  // namespace velto
