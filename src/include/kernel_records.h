// What the loader leaves for the kernel. These layouts and names bind like a file format.
#pragma once

#include "uefi/types.h"

namespace velto {

// Properties of /chosen.
inline constexpr char chosen_bootargs[] = "bootargs";
inline constexpr char chosen_system_table[] = "velto,uefi-system-table";
inline constexpr char chosen_mmap_start[] = "velto,uefi-mmap-start";
inline constexpr char chosen_mmap_size[] = "velto,uefi-mmap-size";
inline constexpr char chosen_mmap_desc_size[] = "velto,uefi-mmap-desc-size";
inline constexpr char chosen_mmap_desc_ver[] = "velto,uefi-mmap-desc-ver";
inline constexpr char chosen_kaslr_seed[] = "kaslr-seed";

inline constexpr EFI_GUID VELTO_EXIT_MEMMAP_TABLE_GUID = {
    0x800f683f, 0xd08b, 0x423a, {0xa2, 0x93, 0x96, 0x5c, 0x3c, 0x6f, 0xe2, 0xb4}};

struct memory_map_snapshot {
  uint64_t memory_map_size;
  uint64_t descriptor_size;
  uint32_t descriptor_version;
  uint64_t map_key;
  uint64_t buffer_size;
  uint8_t descriptors[];
};
static_assert(offsetof(memory_map_snapshot, map_key) == 24 && offsetof(memory_map_snapshot, descriptors) == 40);

inline constexpr EFI_GUID VELTO_MEMRESERVE_CONFIG_TABLE_GUID = {
    0x888eb0c6, 0x8ede, 0x4ff5, {0xa8, 0xf0, 0x9a, 0xee, 0x5c, 0xb9, 0x77, 0xc2}};

// The head of a list that the kernel keeps; the loader only provides it, all zero.
struct memreserve_head {
  uint32_t words[2];
  uint64_t link;
};
static_assert(sizeof(memreserve_head) == 16 && offsetof(memreserve_head, link) == 8);

}  // namespace velto
