#pragma once

#include "uefi/types.h"

namespace velto {

enum tagged_event_index : uint32_t { initrd_event = 0, load_options_event = 1 };

// Has the firmware hash the data into PCR 9, or a confidential guest's equivalent, and log it as a tagged event.
// EFI_UNSUPPORTED, silently, on a machine that measures nothing; every other failure gets a warning.
EFI_STATUS efi_measure_into_pcr(const void* data, uint64_t size, tagged_event_index index);

}  // namespace velto
