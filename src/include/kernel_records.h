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

inline constexpr EFI_GUID VELTO_EFI_INITRD_MEDIA_GUID = {
    0x5568e427, 0x68fc, 0x4f3d, {0xac, 0x74, 0xca, 0x55, 0x52, 0x31, 0xcc, 0x68}};

struct initrd_record {
  uint64_t initrd_base;
  uint64_t initrd_size;
};
static_assert(sizeof(initrd_record) == 16 && offsetof(initrd_record, initrd_size) == 8);

inline constexpr EFI_GUID VELTO_EVENT_LOG_TABLE_GUID = {
    0xb7799cb0, 0xeca2, 0x4943, {0x96, 0x67, 0x1f, 0xae, 0x07, 0xb7, 0x47, 0xfa}};

struct [[gnu::packed]] event_log_table {
  uint32_t log_size;
  uint32_t final_events_bytes;
  uint8_t log_format;
  uint8_t log_data[];
};
static_assert(offsetof(event_log_table, log_data) == 9);
constexpr uint64_t event_log_overhead = 12;  // the header, and three zero bytes behind the log

// Also the vendor of the "RandomSeed" variable.
inline constexpr EFI_GUID VELTO_SEED_TABLE_GUID = {
    0x1ce1e5bc, 0x7ceb, 0x42f2, {0x81, 0xe5, 0x8a, 0xad, 0xf1, 0x80, 0xf5, 0x7b}};

struct [[gnu::packed]] random_seed_table {
  uint32_t seed_length;
  uint8_t seed_bytes[];
};
static_assert(sizeof(random_seed_table) == 4);

inline constexpr EFI_GUID VELTO_DISPLAY_INFO_TABLE_GUID = {
    0xe03fc20a, 0x85dc, 0x406e, {0xb9, 0x0e, 0x4a, 0xb5, 0x02, 0x37, 0x1d, 0x95}};

constexpr uint8_t video_type_efi = 0x70;

// Bits of capability_flags.
constexpr uint32_t display_filled = 1 << 0;
constexpr uint32_t display_base_is_64_bit = 1 << 1;

struct [[gnu::packed]] display_info_record {
  uint8_t zero0[15];
  uint8_t video_type;
  uint8_t zero16[2];
  uint16_t display_width;
  uint16_t display_height;
  uint16_t bits_per_pixel;
  uint32_t framebuffer_base_low;
  uint32_t framebuffer_size;
  uint8_t zero32[4];
  uint16_t bytes_per_line;
  uint8_t red_bits;
  uint8_t red_shift;
  uint8_t green_bits;
  uint8_t green_shift;
  uint8_t blue_bits;
  uint8_t blue_shift;
  uint8_t reserved_bits;
  uint8_t reserved_shift;
  uint8_t zero46[4];
  uint16_t page_count;
  uint8_t zero52[2];
  uint32_t capability_flags;
  uint32_t framebuffer_base_high;
  uint8_t zero62[2];
};
static_assert(sizeof(display_info_record) == 64 && offsetof(display_info_record, bytes_per_line) == 36 &&
              offsetof(display_info_record, capability_flags) == 54);

}  // namespace velto
