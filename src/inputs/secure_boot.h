#pragma once

#include <stdint.h>

namespace velto {

enum secure_boot_state : int32_t {
  secure_boot_undetermined = 1,
  secure_boot_disabled = 2,
  secure_boot_enabled = 3,
};

// Only secure_boot_disabled permits unsigned input.
secure_boot_state efi_query_secure_boot_state();

}  // namespace velto
