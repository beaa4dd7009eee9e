#include "firmware/memory_map.h"

#include "firmware/numbers.h"
#include "firmware/pool.h"

namespace velto {
namespace {

// All the room that the map has to grow in, from the probe to the last refill.
constexpr uint64_t spare_descriptors = 32;

}  // namespace

EFI_STATUS efi_probe_memory_map(uint64_t* map_size, uint64_t* descriptor_size, uint32_t* descriptor_version) {
  uint64_t key = 0;
  *map_size = 0;
  const EFI_STATUS status = boot_services()->GetMemoryMap(map_size, nullptr, &key, descriptor_size, descriptor_version);
  return status == EFI_BUFFER_TOO_SMALL ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

EFI_STATUS efi_refill_memory_map(memory_map_snapshot* snapshot) {
  snapshot->memory_map_size = snapshot->buffer_size;
  const EFI_STATUS status =
      boot_services()->GetMemoryMap(&snapshot->memory_map_size, snapshot->descriptors, &snapshot->map_key,
                                    &snapshot->descriptor_size, &snapshot->descriptor_version);
  // A firmware that refuses writes back the size that it would need, which a reader would take for valid bytes.
  if (status != EFI_SUCCESS) snapshot->memory_map_size = 0;
  return status;
}

EFI_STATUS efi_fetch_memory_map(memory_map_snapshot** snapshot, uint32_t flags) {
  uint64_t map_size = 0;
  uint64_t descriptor_size = 0;
  uint32_t version = 0;
  EFI_STATUS status = efi_probe_memory_map(&map_size, &descriptor_size, &version);
  if (status != EFI_SUCCESS) return status;

  uint64_t spare_size = 0;
  uint64_t buffer_size = 0;
  uint64_t block_size = 0;
  if (!checked_multiply(spare_descriptors, descriptor_size, &spare_size) ||
      !checked_add(map_size, spare_size, &buffer_size) ||
      !checked_add(sizeof(memory_map_snapshot), buffer_size, &block_size)) {
    return EFI_OUT_OF_RESOURCES;
  }

  const bool publish = (flags & install_table) != 0;
  pool_block<memory_map_snapshot> block;
  status = block.allocate(publish ? EfiACPIReclaimMemory : EfiLoaderData, block_size);
  // Publishing may itself allocate, so it comes before the map is read.
  if (status == EFI_SUCCESS && publish) status = efi_install_table(VELTO_EXIT_MEMMAP_TABLE_GUID, block.get());
  if (status != EFI_SUCCESS) return status;

  block->buffer_size = buffer_size;
  status = efi_refill_memory_map(block.get());
  if (status != EFI_SUCCESS) {
    if (publish) efi_withdraw_table(VELTO_EXIT_MEMMAP_TABLE_GUID);
    return status;
  }
  *snapshot = block.release();
  return EFI_SUCCESS;
}

descriptor_range::descriptor_range(uint8_t* descriptors, uint64_t map_size, uint64_t descriptor_size)
    : first_{descriptors, descriptor_size}, end_(descriptors) {
  if (descriptor_size >= sizeof(EFI_MEMORY_DESCRIPTOR)) end_ += map_size - map_size % descriptor_size;
}

}  // namespace velto
