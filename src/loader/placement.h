#pragma once

#include "uefi/types.h"

namespace velto {

// Numbers every aligned place where the block fits, in map order, and allocates the one that the seed scales to: 0 is
// the first, all ones the last. More-reliable memory is used alone when the block fits there. `maximum` bounds the
// block's last byte; a `minimum` of 0 means any address but 0. The block is released with efi_release_pages.
EFI_STATUS efi_alloc_pages_randomized(uint64_t size, uint64_t alignment, uint64_t* address, uint32_t seed,
                                      EFI_MEMORY_TYPE type, uint64_t minimum, uint64_t maximum);

}  // namespace velto
