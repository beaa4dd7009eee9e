#include "handoff/tree_source.h"

#include <libfdt.h>

#include "firmware/log.h"
#include "firmware/numbers.h"
#include "firmware/system_table.h"
#include "uefi/guids.h"

namespace velto {

source_tree efi_choose_source_tree() {
  source_tree source{};
  source.blob = efi_find_firmware_fdt(&source.size);
  efi_log_printf(source.blob ? LOG_INFO "Using DTB from configuration table\n" : LOG_INFO "Generating empty DTB\n");
  return source;
}

const void* efi_find_firmware_fdt(uint64_t* size) {
  const void* tree = efi_lookup_config_table(EFI_DTB_TABLE_GUID);
  if (!tree) return nullptr;
  if (fdt_check_header(tree) != 0) {
    efi_log_printf(LOG_ERROR "Invalid header detected on UEFI supplied FDT, ignoring ...\n");
    return nullptr;
  }
  *size = read_total_size(tree);
  return tree;
}

uint32_t read_be32(const void* word) { return __builtin_bswap32(read_unaligned<uint32_t>(word)); }

uint32_t read_total_size(const void* tree) { return read_be32(&static_cast<const fdt_header*>(tree)->totalsize); }

}  // namespace velto
