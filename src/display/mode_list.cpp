/*
 * Shows one output's modes as a table on the console, then waits for a key or the end of the
 * reading time. The scan calls the line printer for each mode it can query, with the current
 * mode's number as the context, so that the printer knows which line gets the star.
 */
#include "display/mode_list.h"

#include "display/mode_scan.h"
#include "firmware/console.h"
#include "firmware/log.h"
#include "firmware/numbers.h"
#include "firmware/system_table.h"

namespace velto {
namespace {

// Both messages in wait_for_reader give this as 10 seconds and must change with it.
constexpr uint64_t reading_time_microseconds = 10'000'000;

// By PixelFormat, the last for any unknown one. A bit-mask mode shows its depth instead.
constexpr char format_names[][4] = {"rgb", "bgr", "", "blt", "xxx"};

bool print_graphics_mode_line(const mode_information* information, uint32_t mode, uintptr_t current_mode) {
  const uint32_t format = information->PixelFormat;
  const uint8_t depth = format == PixelBitMask ? depth_of(*information) : 0;
  // A precision of 0 prints nothing for the value 0, so a line ends in -rgb or, for a bit-mask
  // mode, in a depth such as -32.
  efi_log_printf("Mode %3u %c%c: Resolution %ux%u-%s%.0hhu\n", mode, mode == current_mode ? '*' : ' ',
                 is_usable(*information) ? ' ' : '-', information->HorizontalResolution,
                 information->VerticalResolution, format_names[min(format, PixelBltOnly + 1)], depth);
  return false;
}

void wait_for_reader() {
  efi_console_write_utf8("\nPress any key to continue (or wait 10 seconds)\n");
  EFI_INPUT_KEY key{};
  const EFI_STATUS status = efi_wait_key_timeout(reading_time_microseconds, &key);
  if (status == EFI_SUCCESS || status == EFI_TIMEOUT) return;
  // Reached, for one, when the machine has no console input.
  efi_log_printf(LOG_ERROR "Unable to read key, continuing in 10 seconds\n");
  (void)boot_services()->Stall(reading_time_microseconds);
}

}  // namespace

void efi_list_graphics_modes(EFI_GRAPHICS_OUTPUT_PROTOCOL* output) {
  efi_log_printf("Available graphics modes are 0-%u\n", output->Mode->MaxMode - 1);
  efi_console_write_utf8("  * = current mode\n  - = unusable mode\n");
  efi_scan_graphics_modes(output, print_graphics_mode_line, output->Mode->Mode);
  wait_for_reader();
}

}  // namespace velto
