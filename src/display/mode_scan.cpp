/*
 * Queries an output's modes by rising number and hands each to a callback until one is accepted,
 * skipping those whose query fails.
 */
#include "display/mode_scan.h"

#include "firmware/pool.h"

namespace velto {

uint32_t efi_scan_graphics_modes(EFI_GRAPHICS_OUTPUT_PROTOCOL* output, mode_scan_callback callback, uintptr_t context) {
  const uint32_t mode_count = output->Mode->MaxMode;
  for (uint32_t mode = 0; mode < mode_count; ++mode) {
    uint64_t size = 0;
    pool_block<mode_information> information;
    // QueryMode allocates the information, so each round has its own block.
    if (output->QueryMode(output, mode, &size, information.receive()) != EFI_SUCCESS) continue;
    if (callback(information.get(), mode, context)) return mode;
  }
  return static_cast<uint32_t>(context);
}

}  // namespace velto
