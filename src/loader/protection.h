// Making the unpacked kernel runnable: its code read-only and executable, its data not executable.
#pragma once

#include "uefi/types.h"

namespace velto {

// Neither can fail the boot: a firmware that refuses gets a warning, one without the protocol not even that.
void efi_sync_and_protect_image(uint64_t image_base, uint64_t image_size);
void efi_protect_image_regions(uint64_t image_base, uint32_t image_size, uint64_t code_size);

// Takes back the attribute changes asked for above, if any. It fails only where the firmware accepted a change and
// will not reverse it; the pages are then not fit for another owner.
EFI_STATUS efi_undo_image_protection();

}  // namespace velto
