#include "loader/placement.h"

#include "firmware/free_slots.h"
#include "firmware/memory_map.h"
#include "firmware/pages.h"
#include "firmware/pool.h"

namespace velto {
namespace {

struct slot_totals {
  uint64_t all;
  uint64_t reliable;
};

bool is_more_reliable(const EFI_MEMORY_DESCRIPTOR& region) {
  return (region.Attribute & EFI_MEMORY_MORE_RELIABLE) != 0;
}

// The snapshot is private, so each region keeps its count in VirtualStart.
slot_totals count_slots(memory_map_snapshot* map, const slot_request& request) {
  slot_totals totals{};
  for (EFI_MEMORY_DESCRIPTOR& region : descriptor_range(map)) {
    region.VirtualStart = free_slots_in(region, request).count;
    totals.all += region.VirtualStart;
    if (is_more_reliable(region)) totals.reliable += region.VirtualStart;
  }
  return totals;
}

bool choose_slot(memory_map_snapshot* map, const slot_request& request, uint32_t seed, uint64_t* address) {
  const slot_totals totals = count_slots(map, request);
  const bool reliable_only = totals.reliable != 0;
  uint64_t target = (reliable_only ? totals.reliable : totals.all) * seed >> 32;

  for (const EFI_MEMORY_DESCRIPTOR& region : descriptor_range(map)) {
    if (reliable_only && !is_more_reliable(region)) continue;
    if (target < region.VirtualStart) {
      *address = free_slots_in(region, request).first + target * request.alignment;
      return true;
    }
    target -= region.VirtualStart;
  }
  return false;
}

}  // namespace

EFI_STATUS efi_alloc_pages_randomized(uint64_t size, uint64_t alignment, uint64_t* address, uint32_t seed,
                                      EFI_MEMORY_TYPE type, uint64_t minimum, uint64_t maximum) {
  pool_block<memory_map_snapshot> map;
  if (EFI_STATUS status = efi_fetch_memory_map(map.receive(), 0); status != EFI_SUCCESS) return status;

  if (!checked_round_up(size, alloc_granule, &size)) return EFI_OUT_OF_RESOURCES;
  alignment = max(alignment, alloc_granule);
  const slot_request request{size, alignment, minimum != 0 ? minimum : alignment, maximum};
  uint64_t start = 0;
  if (!choose_slot(map.get(), request, seed, &start)) return EFI_OUT_OF_RESOURCES;
  return efi_alloc_pages_at(size, address, start, type);
}

}  // namespace velto
