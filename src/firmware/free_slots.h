// Where in a region of the memory map a block could be placed.
#pragma once

#include "uefi/types.h"

namespace velto {

// The aligned addresses at which a block could start, `count` of them from `first` on.
struct slot_run {
  uint64_t first;
  uint64_t count;
};

struct slot_request {
  uint64_t size;
  uint64_t alignment;
  uint64_t minimum;  // of the block's first byte
  uint64_t maximum;  // of its last
};

// Only conventional memory has slots, and not where it may be unplugged or is set aside for a specific purpose.
slot_run free_slots_in(const EFI_MEMORY_DESCRIPTOR& region, const slot_request& request);

}  // namespace velto
