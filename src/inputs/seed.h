#pragma once

#include "uefi/types.h"

namespace velto {

// Publishes a random seed made of fresh RNG bytes, the "RandomSeed" variable (which it deletes) and an earlier stage's
// table (which it replaces). Without fresh bytes it fails and the earlier table stays. Copies that it gives up are
// wiped.
EFI_STATUS efi_install_random_seed_table();

}  // namespace velto
