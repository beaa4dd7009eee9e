// Where the kernel's device tree comes from.
#pragma once

#include <stdint.h>

namespace velto {

// Both zero when there is no tree to start from.
struct source_tree {
  const void* blob;
  uint64_t size;
};

// The firmware's tree, else none.
source_tree efi_choose_source_tree();

// Null, with `size` untouched, when the firmware publishes no tree or one with a bad header.
const void* efi_find_firmware_fdt(uint64_t* size);

uint32_t read_be32(const void* word);

// The size that a tree's header claims.
uint32_t read_total_size(const void* tree);

}  // namespace velto
