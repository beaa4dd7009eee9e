#include "inputs/files.h"

#include "firmware/format.h"
#include "firmware/log.h"
#include "firmware/memory.h"
#include "firmware/pages.h"
#include "inputs/volume.h"
#include "load_options_hook.h"

namespace velto {
namespace {

struct file_block {
  uint64_t soft_limit;
  uint64_t hard_limit;
  page_block pages;
  uint64_t total;
};

EFI_STATUS make_room(file_block* block, uint64_t file_size) {
  uint64_t needed = 0;
  if (!checked_add(block->total, file_size, &needed) || !checked_round_up(needed, alloc_granule, &needed)) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (needed <= block->pages.size()) return EFI_SUCCESS;

  uint64_t address = 0;
  EFI_STATUS status = EFI_OUT_OF_RESOURCES;
  if (block->soft_limit < block->hard_limit) status = efi_alloc_pages_below(needed, &address, block->soft_limit);
  if (status == EFI_OUT_OF_RESOURCES) status = efi_alloc_pages_below(needed, &address, block->hard_limit);
  if (status != EFI_SUCCESS) return status;

  if (block->total != 0) memmove(pointer_to(address), block->pages.data(), block->total);
  block->pages.adopt(needed, address);
  return EFI_SUCCESS;
}

EFI_STATUS read_into(file_block* block, const open_file& file, uint64_t left) {
  while (left != 0) {
    uint64_t count = left;
    if (EFI_STATUS status = file.read(&count, block->pages.data() + block->total); status != EFI_SUCCESS) return status;
    if (count == 0 || count > left) return EFI_LOAD_ERROR;  // the file is not as long as it was said to be
    block->total += count;
    left -= count;
  }
  return EFI_SUCCESS;
}

// The file is the one that `info` names.
EFI_STATUS append_file(file_block* block, EFI_HANDLE own_device, EFI_FILE_INFO* info) {
  open_file root;
  EFI_STATUS status = efi_open_volume_of(info->FileName, own_device, &root);
  if (status != EFI_SUCCESS) return status;

  for (char16_t* unit = info->FileName; *unit != 0; ++unit) {
    if (*unit == '/') *unit = '\\';
  }
  open_file file;
  if (status = file.open_in(root, info->FileName); status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to open file: %ls\n", as_ls(info->FileName));
  } else if (status = file.get_info(info); status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to get file info\n");
  } else if (status = make_room(block, info->FileSize); status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to allocate memory for files\n");
  } else if (status = read_into(block, file, info->FileSize); status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to read file\n");
  }
  return status;
}

options_view load_options_of(const EFI_LOADED_IMAGE_PROTOCOL* image) {
  const void* options = image->LoadOptions;
  uint32_t size = image->LoadOptionsSize;
  tweak_load_options(&options, &size);
  return {static_cast<const unaligned_char16*>(options), options ? size / sizeof(char16_t) : 0};
}

}  // namespace

EFI_STATUS efi_load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL* image, const char16_t* option,
                                      int32_t option_size, uint64_t soft_limit, uint64_t hard_limit, uint64_t* address,
                                      uint64_t* size) {
  if (!address || !size) return EFI_INVALID_PARAMETER;

  options_view options = load_options_of(image);
  file_block block{soft_limit, hard_limit, {}, 0};
  for (EFI_FILE_INFO info{}; take_file_name(&options, option, option_size, info.FileName); info = {}) {
    const EFI_STATUS status = append_file(&block, image->DeviceHandle, &info);
    // A device that is not ready must not pass for "no file named".
    if (status != EFI_SUCCESS) return status == EFI_NOT_READY ? EFI_LOAD_ERROR : status;
  }

  *address = block.pages.release();
  *size = block.total;
  return block.total != 0 ? EFI_SUCCESS : EFI_NOT_READY;
}

}  // namespace velto
