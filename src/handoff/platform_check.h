// Whether this machine's runtime services are moved to virtual addresses. Both checks only ever set virtual_map_off.
#pragma once

#include "uefi/types.h"

namespace velto {

// Keeps the virtual map only for the processors whose firmware does not work without it. Always succeeds.
EFI_STATUS efi_check_vamap_quirk();

// Drops the virtual map when the firmware says that it cannot install one.
void efi_check_runtime_properties();

}  // namespace velto
