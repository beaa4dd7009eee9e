#pragma once

#include "uefi/platform.h"

namespace velto {

// Loads every file that the option names in the raw load options, end to end, into one page block, which the caller
// releases with the total size. `option_size` is in bytes, without a terminator. The block lies below the soft limit
// if it can, else below the hard one.
//
// EFI_NOT_READY, with both results 0, means that there was nothing to load, and never anything else. Any other
// failure has been reported and leaves the results untouched.
EFI_STATUS efi_load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL* image, const char16_t* option,
                                      int32_t option_size, uint64_t soft_limit, uint64_t hard_limit, uint64_t* address,
                                      uint64_t* size);

}  // namespace velto
