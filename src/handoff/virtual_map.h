// The virtual addresses of the firmware's runtime regions.
#pragma once

#include "kernel_records.h"

namespace velto {

// A pool block of `capacity` bytes, the size of the whole memory map now; the caller owns it.
EFI_STATUS efi_alloc_virtual_map(uint8_t** buffer, uint64_t* descriptor_size, uint32_t* descriptor_version,
                                 uint64_t* capacity);

// How many bytes fill_virtual_map would write for this map.
uint64_t virtual_map_size_for(memory_map_snapshot* map);

// Gives each runtime descriptor its VirtualStart and copies it to `virtual_map`, which must have the room. With
// virtual_map_off the addresses stay physical and nothing is copied.
void fill_virtual_map(uint8_t* descriptors, uint64_t map_size, uint64_t descriptor_size, uint8_t* virtual_map,
                      int32_t* count);

// Only after the exit. When the firmware refuses, the runtime regions of `exit_map` get an all-ones VirtualStart, by
// which the kernel knows.
void efi_install_virtual_map(memory_map_snapshot* exit_map, uint8_t* virtual_map, int32_t count,
                             uint64_t descriptor_size, uint32_t descriptor_version);

}  // namespace velto
