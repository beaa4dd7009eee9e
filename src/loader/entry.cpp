#include "loader/entry.h"

#include "firmware/log.h"
#include "firmware/pages.h"
#include "firmware/pool.h"
#include "firmware/random.h"
#include "handoff/finish_boot.h"
#include "loader/decompress.h"
#include "loader/placement.h"
#include "loader/protection.h"
#include "option_flags.h"
#include "options/command_line.h"

namespace velto {
namespace {

constexpr uint64_t fixed_placement_alignment = 0x200000;

// Without a draw the seed is all ones, which picks the last slot.
uint32_t draw_placement_seed() {
  uint32_t seed = UINT32_MAX;
  if (kaslr_off) {
    efi_log_printf(LOG_INFO "KASLR disabled on kernel command line\n");
    return seed;
  }

  const EFI_STATUS status = efi_get_random_bytes(sizeof(seed), &seed);
  if (status == EFI_NOT_FOUND) {
    efi_log_printf(LOG_INFO "EFI_RNG_PROTOCOL unavailable\n");
  } else if (status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "efi_get_random_bytes() failed (0x%lx)\n", status);
  }
  if (status != EFI_SUCCESS) kaslr_off = 1;
  return seed;
}

EFI_STATUS place_kernel(uint64_t image_size, uint64_t* image_base) {
  // Chosen before the draw: a failed draw sets kaslr_off too, but keeps the fine alignment.
  const uint64_t alignment = kaslr_off ? fixed_placement_alignment : alloc_granule;
  const uint32_t seed = draw_placement_seed();
  return efi_alloc_pages_randomized(image_size, alignment, image_base, seed, EfiLoaderCode, 0, alloc_address_limit);
}

}  // namespace

EFI_STATUS efi_loader_entry(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table) {
  firmware_system_table = system_table;

  EFI_LOADED_IMAGE_PROTOCOL* loaded_image = nullptr;
  EFI_STATUS status = efi_handle_protocol(image_handle, &loaded_image);
  if (status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to locate parent's loaded image protocol\n");
    return status;
  }

  pool_block<char> command_line;
  status = efi_obtain_command_line(loaded_image, command_line.receive());
  if (status != EFI_SUCCESS) return status;

  efi_log_printf(LOG_INFO "Decompressing Velto Kernel...\n");
  uint64_t image_size = 0;
  status = efi_prepare_decompression(&image_size);
  if (status != EFI_SUCCESS) return status;

  uint64_t image_base = 0;
  status = place_kernel(image_size, &image_base);
  if (status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to allocate memory\n");
    efi_release_pages(decomp_workspace_size, decomp_workspace);
    return status;
  }

  page_block image;
  image.adopt(image_size, image_base);
  status = efi_decompress_image(image_base, image_size);
  if (status != EFI_SUCCESS) return status;

  status = efi_finish_boot(image_handle, loaded_image, image_base, command_line.get());
  // Pages that cannot be made writable again are better lost than left to fault their next owner.
  if (efi_undo_image_protection() != EFI_SUCCESS) image.release();
  return status;
}

}  // namespace velto
