// Reading the firmware's SMBIOS records, which stay the firmware's.
#pragma once

#include "uefi/platform.h"

namespace velto {

// The first record of the type, or null.
const EFI_SMBIOS_TABLE_HEADER* efi_find_smbios_record(uint8_t type);

// The string that a field of the record refers to; the number 0 reads as 1. The number just past the last string gives
// the empty string, a higher one null.
const char* lookup_smbios_string(const EFI_SMBIOS_TABLE_HEADER* record, const uint8_t* string_number);

}  // namespace velto
