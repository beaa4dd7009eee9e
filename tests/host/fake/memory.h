// The fake firmware's pages, pool and memory map.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "uefi/platform.h"

namespace velto::fake {

// Only these addresses are real memory. A layout may name others for the loader to allocate but not to touch.
constexpr uint64_t ram_base = 0x50000000;
constexpr uint64_t ram_size = 0x1000000;
constexpr char junk = '\xa5';

constexpr EFI_MEMORY_DESCRIPTOR region(uint64_t start, uint64_t size, uint64_t attributes = 0,
                                       EFI_MEMORY_TYPE type = EfiConventionalMemory) {
  return {type, 0, start, 0, size / EFI_PAGE_SIZE, attributes};
}

constexpr EFI_MEMORY_DESCRIPTOR runtime_region(uint64_t start, uint64_t size) {
  return region(start, size, EFI_MEMORY_RUNTIME, EfiRuntimeServicesData);
}

struct block {
  uint64_t size;
  EFI_MEMORY_TYPE type;
  bool operator==(const block&) const = default;
};

class memory {
 public:
  explicit memory(EFI_BOOT_SERVICES* services);
  memory(const memory&) = delete;
  ~memory();

  // What the machine has, in map order, before anything is allocated.
  std::vector<EFI_MEMORY_DESCRIPTOR> layout = {region(ram_base - 0x100000, 0x100000, 0, EfiBootServicesData),
                                               region(ram_base, ram_size), runtime_region(0x70001000, 0x3000),
                                               runtime_region(0x70200000, 0x400000)};
  // When set, GetMemoryMap tells this instead of the truth.
  std::optional<std::vector<EFI_MEMORY_DESCRIPTOR>> false_map;
  uint64_t descriptor_size = 56;
  uint64_t map_key = 1;

  std::map<uint64_t, block> pages;
  std::map<const void*, block> pool;
  std::vector<std::string> freed_pool;  // what each block held when it came back

  // Of EFI_MEMORY_RO and EFI_MEMORY_XP, what pages have when they are handed out and must have when they come back.
  uint64_t fresh_attributes = 0;
  std::map<uint64_t, uint64_t> changed_attributes;  // by page
  uint64_t attributes_at(uint64_t address) const;

  // For what the firmware allocates on its caller's behalf.
  void* give_pool(const std::string& contents, EFI_MEMORY_TYPE type = EfiBootServicesData);

  bool is_allocated(uint64_t address, uint64_t size) const;
  std::vector<EFI_MEMORY_DESCRIPTOR> map() const;

 private:
  EFI_STATUS allocate_pages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, uint64_t count, uint64_t* address);
  EFI_STATUS free_pages(uint64_t address, uint64_t count);
  EFI_STATUS free_pool(void* address);
  EFI_STATUS get_map(uint64_t* size, void* buffer, uint64_t* key, uint64_t* stride, uint32_t* version) const;
};

}  // namespace velto::fake
