#include "handoff/finish_boot.h"

#include "display/display_info.h"
#include "display/framebuffer.h"
#include "firmware/log.h"
#include "firmware/pages.h"
#include "firmware/pool.h"
#include "handoff/handoff.h"
#include "handoff/platform_check.h"
#include "inputs/event_log.h"
#include "inputs/initrd.h"
#include "inputs/seed.h"
#include "kernel_records.h"

namespace velto {
namespace {

// Null when the kernel gets no display.
display_info_record* efi_set_up_display() {
  display_info_record* record = efi_create_display_info();
  if (!record || efi_configure_framebuffer(record) == EFI_SUCCESS) return record;
  efi_remove_display_info_table(record);
  return nullptr;
}

// The kernel's linear map must reach from the gigabyte that holds the kernel to the end of the initrd.
uint64_t initrd_limit_for(uint64_t image_base) {
  constexpr uint64_t gigabyte = uint64_t{1} << 30;
  constexpr uint64_t linear_map_size = uint64_t{1} << 47;
  return round_down(image_base, gigabyte) + linear_map_size;
}

void efi_install_memreserve_table() {
  pool_block<memreserve_head> head;
  if (head.allocate(EfiLoaderData) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to allocate memreserve entry!\n");
    return;
  }
  *head = {};
  if (efi_install_table(VELTO_MEMRESERVE_CONFIG_TABLE_GUID, head.get()) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to install memreserve config table!\n");
    return;
  }
  head.release();  // the kernel's from here on
}

}  // namespace

EFI_STATUS efi_finish_boot(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL* loaded_image, uint64_t image_base,
                           const char* command_line) {
  // The kernel can boot without any of these, so no failure among them stops it.
  (void)efi_check_vamap_quirk();
  display_info_record* display = efi_set_up_display();
  efi_install_event_log_table();
  (void)efi_fetch_initrd(loaded_image, no_address_limit, initrd_limit_for(image_base), nullptr);
  (void)efi_install_random_seed_table();
  efi_check_runtime_properties();
  efi_install_memreserve_table();

  const EFI_STATUS status = efi_handoff_and_exit(image_handle, loaded_image, image_base, command_line);
  efi_remove_display_info_table(display);
  return status;
}

}  // namespace velto
