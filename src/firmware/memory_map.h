// Snapshots of the firmware's memory map.
#pragma once

#include "kernel_records.h"

namespace velto {

// Makes the snapshot outlive the loader and publishes it for the kernel.
constexpr uint32_t install_table = 1 << 0;

// The caller owns the pool block, and withdraws a published one before freeing it. The map accounts for the block.
EFI_STATUS efi_fetch_memory_map(memory_map_snapshot** snapshot, uint32_t flags);

// Reads the current map into the snapshot without allocating. A failure leaves it empty.
EFI_STATUS efi_refill_memory_map(memory_map_snapshot* snapshot);

// Asks only how large the map is now.
EFI_STATUS efi_probe_memory_map(uint64_t* map_size, uint64_t* descriptor_size, uint32_t* descriptor_version);

// A map's descriptors, for a range-based loop that steps by the firmware's descriptor size.
class descriptor_range {
 public:
  struct iterator {
    uint8_t* at;
    uint64_t stride;

    EFI_MEMORY_DESCRIPTOR& operator*() const { return *reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(at); }
    void operator++() { at += stride; }
    bool operator!=(const iterator& other) const { return at != other.at; }
  };

  descriptor_range(uint8_t* descriptors, uint64_t map_size, uint64_t descriptor_size);
  explicit descriptor_range(memory_map_snapshot* map)
      : descriptor_range(map->descriptors, map->memory_map_size, map->descriptor_size) {}

  iterator begin() const { return first_; }
  iterator end() const { return {end_, first_.stride}; }

 private:
  iterator first_;
  uint8_t* end_;
};

}  // namespace velto
