#include "handoff/virtual_map.h"

#include "firmware/memory.h"
#include "firmware/memory_map.h"
#include "firmware/pages.h"
#include "firmware/pool.h"
#include "option_flags.h"

namespace velto {
namespace {

constexpr uint64_t first_virtual_address = 0x20000000;
constexpr uint64_t block_mapping_size = 0x200000;

bool is_runtime(const EFI_MEMORY_DESCRIPTOR& region) { return (region.Attribute & EFI_MEMORY_RUNTIME) != 0; }

// Keeps the region's offset within 64 KiB, so that the kernel can map it with any page size, and its 2 MiB alignment
// where a block mapping can use it.
uint64_t take_virtual_address(const EFI_MEMORY_DESCRIPTOR& region, uint64_t* cursor) {
  const uint64_t offset = region.PhysicalStart % alloc_granule;
  const uint64_t length = region.NumberOfPages * EFI_PAGE_SIZE + offset;
  const bool fits_blocks = length >= block_mapping_size && region.PhysicalStart % block_mapping_size == 0;
  const uint64_t base = round_up(*cursor, fits_blocks ? block_mapping_size : alloc_granule);
  *cursor = base + length;
  return base + offset;
}

}  // namespace

EFI_STATUS efi_alloc_virtual_map(uint8_t** buffer, uint64_t* descriptor_size, uint32_t* descriptor_version,
                                 uint64_t* capacity) {
  const EFI_STATUS status = efi_probe_memory_map(capacity, descriptor_size, descriptor_version);
  return status == EFI_SUCCESS ? efi_alloc_pool(EfiLoaderData, *capacity, buffer) : status;
}

uint64_t virtual_map_size_for(memory_map_snapshot* map) {
  if (virtual_map_off) return 0;
  uint64_t size = 0;
  for (const EFI_MEMORY_DESCRIPTOR& region : descriptor_range(map)) {
    if (is_runtime(region)) size += map->descriptor_size;
  }
  return size;
}

void fill_virtual_map(uint8_t* descriptors, uint64_t map_size, uint64_t descriptor_size, uint8_t* virtual_map,
                      int32_t* count) {
  *count = 0;
  uint64_t cursor = first_virtual_address;
  for (EFI_MEMORY_DESCRIPTOR& region : descriptor_range(descriptors, map_size, descriptor_size)) {
    if (!is_runtime(region)) continue;
    if (virtual_map_off) {
      region.VirtualStart = region.PhysicalStart;
    } else {
      region.VirtualStart = take_virtual_address(region, &cursor);
      memmove(virtual_map + *count * descriptor_size, &region, descriptor_size);
      ++*count;
    }
  }
}

void efi_install_virtual_map(memory_map_snapshot* exit_map, uint8_t* virtual_map, int32_t count,
                             uint64_t descriptor_size, uint32_t descriptor_version) {
  const EFI_STATUS status = runtime_services()->SetVirtualAddressMap(count * descriptor_size, descriptor_size,
                                                                     descriptor_version, virtual_map);
  if (status == EFI_SUCCESS) return;

  for (EFI_MEMORY_DESCRIPTOR& region : descriptor_range(exit_map)) {
    if (is_runtime(region)) region.VirtualStart = UINT64_MAX;
  }
}

}  // namespace velto
