#pragma once

#include "kernel_records.h"
#include "uefi/platform.h"

namespace velto {

// Loads the initrd from a LoadFile2 provider or, without one, from the "initrd=" files; measures it; and publishes it.
// Having no initrd is a success. A failure has been reported and leaves nothing behind. `image` and `record` may be
// null; `record` is written only when an initrd was published.
EFI_STATUS efi_fetch_initrd(const EFI_LOADED_IMAGE_PROTOCOL* image, uint64_t soft_limit, uint64_t hard_limit,
                            const initrd_record** record);

}  // namespace velto
