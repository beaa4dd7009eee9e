#include "handoff/handoff.h"

#include "firmware/log.h"
#include "firmware/pages.h"
#include "firmware/pool.h"
#include "handoff/device_tree.h"
#include "handoff/exit.h"
#include "handoff/kernel_entry.h"
#include "handoff/tree_source.h"
#include "handoff/virtual_map.h"
#include "option_flags.h"

namespace velto {
namespace {

EFI_STATUS attempt_handoff(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL* loaded_image, uint64_t image_base,
                           const char* command_line) {
  exit_context context{};
  pool_block<uint8_t> virtual_map;
  uint64_t descriptor_size = 0;
  uint32_t descriptor_version = 0;
  if (!virtual_map_off) {
    const EFI_STATUS status = efi_alloc_virtual_map(virtual_map.receive(), &descriptor_size, &descriptor_version,
                                                    &context.virtual_map_capacity);
    if (status != EFI_SUCCESS) {
      efi_log_printf(LOG_ERROR "Unable to retrieve UEFI memory map.\n");
      return status;
    }
    context.virtual_map_buffer = virtual_map.get();
  }

  source_tree source{};
  if (efi_choose_source_tree(loaded_image, command_line, &source) != EFI_SUCCESS) return EFI_LOAD_ERROR;
  efi_log_printf(LOG_INFO "Exiting boot services...\n");

  page_block tree;
  if (tree.allocate(device_tree_buffer_size, no_address_limit) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Unable to allocate memory for new device tree.\n");
    return EFI_LOAD_ERROR;
  }
  if (efi_build_device_tree(source, command_line, tree.data()) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Unable to construct new device tree.\n");
    return EFI_LOAD_ERROR;
  }

  context.device_tree = tree.data();
  if (efi_leave_boot_services(image_handle, &context, update_chosen_memory_map) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Exit boot services failed.\n");
    return EFI_LOAD_ERROR;
  }

  // No way back from here: the owners above never run, and what they hold is the kernel's.
  if (!virtual_map_off) {
    efi_install_virtual_map(context.memory_map, virtual_map.get(), context.virtual_map_count, descriptor_size,
                            descriptor_version);
  }
  jump_to_kernel(image_base, tree.address());
}

}  // namespace

EFI_STATUS efi_handoff_and_exit(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL* loaded_image,
                                uint64_t image_base, const char* command_line) {
  const EFI_STATUS status = attempt_handoff(image_handle, loaded_image, image_base, command_line);
  efi_log_printf(LOG_ERROR "Failed to update FDT and exit boot services\n");
  return status;
}

}  // namespace velto
