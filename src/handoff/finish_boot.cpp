#include "handoff/finish_boot.h"

#include "firmware/log.h"
#include "firmware/pool.h"
#include "handoff/handoff.h"
#include "handoff/platform_check.h"
#include "kernel_records.h"

namespace velto {
namespace {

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
  efi_check_runtime_properties();
  efi_install_memreserve_table();

  return efi_handoff_and_exit(image_handle, loaded_image, image_base, command_line);
}

}  // namespace velto
