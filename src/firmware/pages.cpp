#include "firmware/pages.h"

#include "firmware/free_slots.h"
#include "firmware/memory_map.h"
#include "firmware/pool.h"

namespace velto {
namespace {

void free_range(uint64_t address, uint64_t size) {
  if (size != 0) (void)boot_services()->FreePages(address, size / EFI_PAGE_SIZE);
}

}  // namespace

EFI_STATUS efi_alloc_pages_below(uint64_t size, uint64_t* address, uint64_t limit) {
  return efi_alloc_aligned_pages_below(size, address, limit, alloc_granule, EfiLoaderData);
}

EFI_STATUS efi_alloc_aligned_pages_below(uint64_t size, uint64_t* address, uint64_t limit, uint64_t alignment,
                                         EFI_MEMORY_TYPE type) {
  alignment = max(alignment, alloc_granule);
  if (!checked_round_up(size, alloc_granule, &size)) return EFI_OUT_OF_RESOURCES;

  // The firmware aligns to its own pages only, so take enough to hold an aligned block and give back both ends.
  const uint64_t slack = alignment - EFI_PAGE_SIZE;
  const uint64_t pages = size / EFI_PAGE_SIZE + slack / EFI_PAGE_SIZE;
  uint64_t start = round_down(min(limit, alloc_address_limit) + 1, alignment) - 1;
  const EFI_STATUS status = boot_services()->AllocatePages(AllocateMaxAddress, type, pages, &start);
  if (status != EFI_SUCCESS) return status;

  *address = round_up(start, alignment);
  const uint64_t head = *address - start;
  free_range(start, head);
  free_range(*address + size, slack - head);
  return EFI_SUCCESS;
}

EFI_STATUS efi_alloc_pages_at(uint64_t size, uint64_t* address, uint64_t start, EFI_MEMORY_TYPE type) {
  const EFI_STATUS status = boot_services()->AllocatePages(AllocateAddress, type, size / EFI_PAGE_SIZE, &start);
  if (status == EFI_SUCCESS) *address = start;
  return status;
}

EFI_STATUS efi_alloc_pages_above(uint64_t size, uint64_t alignment, uint64_t* address, uint64_t minimum) {
  pool_block<memory_map_snapshot> map;
  if (EFI_STATUS status = efi_fetch_memory_map(map.receive(), 0); status != EFI_SUCCESS) return status;
  if (!checked_round_up(size, alloc_granule, &size)) return EFI_OUT_OF_RESOURCES;

  const slot_request request{size, max(alignment, alloc_granule), minimum, alloc_address_limit};
  for (const EFI_MEMORY_DESCRIPTOR& region : descriptor_range(map.get())) {
    const slot_run slots = free_slots_in(region, request);
    if (slots.count == 0) continue;
    if (efi_alloc_pages_at(size, address, slots.first, EfiLoaderData) == EFI_SUCCESS) return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

void efi_release_pages(uint64_t size, uint64_t address) { free_range(address, round_up(size, alloc_granule)); }

}  // namespace velto
