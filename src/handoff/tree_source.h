// Where the kernel's device tree comes from.
#pragma once

#include "firmware/pages.h"
#include "uefi/platform.h"

namespace velto {

struct source_tree {
  const void* blob;  // null when there is no tree to start from
  uint64_t size;
  page_block file;  // holds the blob, unless that is the firmware's
};

// The "dtb=" file where Secure Boot permits one, else the firmware's tree, else none. It fails, with a message, only
// when such a file cannot be loaded. `source` must start out empty.
EFI_STATUS efi_choose_source_tree(const EFI_LOADED_IMAGE_PROTOCOL* image, const char* command_line,
                                  source_tree* source);

// Null, with `size` untouched, when the firmware publishes no tree or one with a bad header.
const void* efi_find_firmware_fdt(uint64_t* size);

uint32_t read_be32(const void* word);

// The size that a tree's header claims.
uint32_t read_total_size(const void* tree);

}  // namespace velto
