#include "firmware/free_slots.h"

#include "firmware/numbers.h"
#include "option_flags.h"

namespace velto {
namespace {

bool is_free_for_use(const EFI_MEMORY_DESCRIPTOR& region) {
  const uint64_t avoided = EFI_MEMORY_HOT_PLUGGABLE | (soft_reserve_honoured() ? EFI_MEMORY_SP : 0);
  return region.Type == EfiConventionalMemory && (region.Attribute & avoided) == 0;
}

// False for a region that is empty or runs off the address space.
bool find_last_byte(const EFI_MEMORY_DESCRIPTOR& region, uint64_t* last) {
  uint64_t size = 0;
  return checked_multiply(region.NumberOfPages, EFI_PAGE_SIZE, &size) && size != 0 &&
         checked_add(region.PhysicalStart, size - 1, last);
}

}  // namespace

slot_run free_slots_in(const EFI_MEMORY_DESCRIPTOR& region, const slot_request& request) {
  uint64_t first = 0;
  uint64_t last_byte = 0;
  if (!is_free_for_use(region) || !find_last_byte(region, &last_byte) ||
      !checked_round_up(max(region.PhysicalStart, request.minimum), request.alignment, &first)) {
    return {};
  }

  last_byte = min(last_byte, request.maximum);
  if (last_byte < first || last_byte - first < request.size - 1) return {};
  const uint64_t leeway = last_byte - first - (request.size - 1);
  return {first, leeway / request.alignment + 1};
}

}  // namespace velto
