// The firmware's console. It is gone once boot services have ended.
#pragma once

#include "uefi/system_table.h"

namespace velto {

// Sends each LF as CR LF. A byte that opens no valid UTF-8 sequence is shown as its Latin-1 character.
void efi_console_write_utf8(const char* text);

EFI_STATUS efi_console_write_utf16(const char16_t* text);

// EFI_TIMEOUT when no key came in time, EFI_UNSUPPORTED when the machine has no console input.
EFI_STATUS efi_wait_key_timeout(uint64_t microseconds, EFI_INPUT_KEY* key);

}  // namespace velto
