#pragma once

#include "uefi/types.h"

namespace velto {

// One draw from the firmware's default algorithm. EFI_NOT_FOUND means that the machine has no RNG protocol.
EFI_STATUS efi_get_random_bytes(uint64_t size, void* buffer);

}  // namespace velto
