#include "firmware/random.h"

#include "firmware/system_table.h"
#include "uefi/platform.h"

namespace velto {

EFI_STATUS efi_get_random_bytes(uint64_t size, void* buffer) {
  EFI_RNG_PROTOCOL* rng = nullptr;
  if (EFI_STATUS status = efi_locate_protocol(&rng); status != EFI_SUCCESS) return status;
  return rng->GetRNG(rng, nullptr, size, buffer);
}

}  // namespace velto
