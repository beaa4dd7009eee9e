#include "handoff/tree_source.h"

#include <libfdt.h>

#include "firmware/log.h"
#include "firmware/strings.h"
#include "firmware/system_table.h"
#include "inputs/files.h"
#include "inputs/secure_boot.h"

namespace velto {
namespace {

constexpr char16_t dtb_option[] = u"dtb=";

// EFI_NOT_READY when there is no file to take.
EFI_STATUS load_tree_file(const EFI_LOADED_IMAGE_PROTOCOL* image, const char* command_line, page_block* file) {
  // Nothing signs such a file, and a device tree can make the kernel do anything.
  if (efi_query_secure_boot_state() != secure_boot_disabled) {
    if (command_line && strstr(command_line, "dtb=")) efi_log_printf(LOG_ERROR "Ignoring DTB from command line.\n");
    return EFI_NOT_READY;
  }

  uint64_t address = 0;
  uint64_t size = 0;
  const EFI_STATUS status = efi_load_files_from_option(image, dtb_option, sizeof(dtb_option) - sizeof(char16_t),
                                                       no_address_limit, no_address_limit, &address, &size);
  if (status == EFI_SUCCESS) file->adopt(size, address);
  return status;
}

}  // namespace

EFI_STATUS efi_choose_source_tree(const EFI_LOADED_IMAGE_PROTOCOL* image, const char* command_line,
                                  source_tree* source) {
  const EFI_STATUS status = load_tree_file(image, command_line, &source->file);
  if (status == EFI_SUCCESS) {
    source->blob = source->file.data();
    source->size = source->file.size();
    efi_log_printf(LOG_INFO "Using DTB from command line\n");
  } else if (status == EFI_NOT_READY) {
    source->blob = efi_find_firmware_fdt(&source->size);
    efi_log_printf(source->blob ? LOG_INFO "Using DTB from configuration table\n" : LOG_INFO "Generating empty DTB\n");
  } else {
    efi_log_printf(LOG_ERROR "Failed to load device tree!\n");
    return status;
  }
  return EFI_SUCCESS;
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
