#pragma once

#include "uefi/types.h"

namespace velto {

// The longest command line, without its terminator.
constexpr int32_t command_line_limit = 2047;

// Acts on the loader's own options and passes over the kernel's. Fails only when it cannot allocate its work copy.
EFI_STATUS efi_parse_boot_options(const char* command_line);

}  // namespace velto
