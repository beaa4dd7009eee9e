/*
 * Turns the parsed request into a mode number without setting anything. A numbered request is
 * checked with a single query, while a resolution or automatic request goes through
 * efi_scan_graphics_modes with a callback that either stops at the first match or keeps the best
 * mode so far. The current mode is what remains when nothing better is found.
 */
#include "display/mode_choice.h"

#include "display/mode_list.h"
#include "display/mode_scan.h"
#include "display/video_option.h"
#include "firmware/log.h"
#include "firmware/numbers.h"
#include "firmware/pool.h"

namespace velto {
namespace {

// The running best, which choose_largest shares with its callback through the scan's context.
struct auto_mode_best {
  uint32_t best_mode;
  uint32_t best_area;
  uint8_t best_depth;
};

uint32_t choose_by_number(EFI_GRAPHICS_OUTPUT_PROTOCOL* output, uint32_t current) {
  const uint32_t mode = graphics_request.mode_number;
  if (mode == current) return current;

  uint64_t size = 0;
  pool_block<mode_information> information;
  // Modes are numbered from 0, so MaxMode itself is already out of range.
  if (mode >= output->Mode->MaxMode) {
    efi_log_printf(LOG_ERROR "Requested mode is invalid\n");
  } else if (output->QueryMode(output, mode, &size, information.receive()) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Couldn't get mode information\n");
  } else if (!is_usable(*information)) {
    efi_log_printf(LOG_ERROR "Invalid PixelFormat\n");
  } else {
    return mode;
  }
  return current;
}

bool mode_matches_request(const mode_information* information, uint32_t /*mode*/, uintptr_t /*context*/) {
  const graphics_request_record& request = graphics_request;
  // For 1024x768-rgb the format must be equal, so a bit-mask mode with the same layout does not
  // match.
  return is_usable(*information) && information->HorizontalResolution == request.width &&
         information->VerticalResolution == request.height &&
         (request.pixel_order < 0 || static_cast<uint32_t>(request.pixel_order) == information->PixelFormat) &&
         (request.depth == any_depth || request.depth == depth_of(*information));
}

uint32_t choose_by_resolution(EFI_GRAPHICS_OUTPUT_PROTOCOL* output, uint32_t current) {
  // A matching current mode wins even over a lower-numbered match. Otherwise it becomes the scan's
  // context, and so the result if nothing matches.
  if (mode_matches_request(output->Mode->Info, current, current)) return current;
  return efi_scan_graphics_modes(output, mode_matches_request, current);
}

bool track_best_auto_mode(const mode_information* information, uint32_t mode, uintptr_t context) {
  if (!is_usable(*information)) return false;
  auto* best = pointer_to<auto_mode_best>(context);
  const uint32_t area = information->HorizontalResolution * information->VerticalResolution;
  const uint8_t depth = depth_of(*information);
  // Depth only breaks ties: 1024x768 (786,432 pixels) beats 800x600 (480,000) whatever their
  // depths. Between equals the lower-numbered mode stays.
  if (area > best->best_area || (area == best->best_area && depth > best->best_depth)) *best = {mode, area, depth};
  return false;
}

uint32_t choose_largest(EFI_GRAPHICS_OUTPUT_PROTOCOL* output, uint32_t current) {
  auto_mode_best best{current, 0, 0};  // stands if no mode qualifies
  // The return value is of no use here: the callback never selects, so it is just the low half of
  // an address.
  efi_scan_graphics_modes(output, track_best_auto_mode, address_of(&best));
  return best.best_mode;
}

}  // namespace

uint32_t efi_choose_graphics_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL* output) {
  const uint32_t current = output->Mode->Mode;
  switch (graphics_request.kind) {
    case request_mode_number: return choose_by_number(output, current);
    case request_resolution: return choose_by_resolution(output, current);
    case request_auto: return choose_largest(output, current);
    case request_list: efi_list_graphics_modes(output); return current;
    default: return current;
  }
}

}  // namespace velto
