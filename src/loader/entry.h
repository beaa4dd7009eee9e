#pragma once

#include "uefi/system_table.h"

namespace velto {

// The image's entry point. It returns only when the kernel could not be entered.
extern "C" EFI_STATUS efi_loader_entry(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table);

}  // namespace velto
