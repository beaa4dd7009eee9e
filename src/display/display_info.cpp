/*
 * Publishes the record from which the kernel learns the screen's geometry and pixel layout, and
 * later withdraws it. The record is installed while still all zero and filled afterwards through
 * the same pointer, once a mode is in force. Its pixel layout comes from the mode's colour masks,
 * and the line length and frame buffer size follow from that.
 */
#include "display/display_info.h"

#include "display/pixel_format.h"
#include "firmware/memory.h"
#include "firmware/pool.h"

namespace velto {
namespace {

constexpr EFI_GUID display_info_guid = VELTO_DISPLAY_INFO_TABLE_GUID;

// Returns the field's width.
unsigned describe_colour(uint32_t mask, uint8_t* bits, uint8_t* shift) {
  const bit_span span = span_of(mask);
  *bits = span.bits;
  *shift = span.shift;
  return span.bits;
}

void describe_pixels(display_info_record* record, const mode_information& mode) {
  const EFI_PIXEL_BITMASK masks = masks_of(mode);
  // Reserved bits count towards the pixel's size: four masks of 8 bits give 32, so a scan line of
  // 1920 pixels takes 1920 * 32 / 8 = 7680 bytes.
  const unsigned bits = describe_colour(masks.RedMask, &record->red_bits, &record->red_shift) +
                        describe_colour(masks.GreenMask, &record->green_bits, &record->green_shift) +
                        describe_colour(masks.BlueMask, &record->blue_bits, &record->blue_shift) +
                        describe_colour(masks.ReservedMask, &record->reserved_bits, &record->reserved_shift);
  record->bits_per_pixel = static_cast<uint16_t>(bits);
  record->bytes_per_line = static_cast<uint16_t>(mode.PixelsPerScanLine * bits / 8);
}

}  // namespace

display_info_record* efi_install_display_info_table() {
  pool_block<display_info_record> record;
  if (record.allocate(EfiACPIReclaimMemory) != EFI_SUCCESS) return nullptr;
  memset(record.get(), 0, sizeof(*record));
  return efi_install_table(display_info_guid, record.get()) == EFI_SUCCESS ? record.release() : nullptr;
}

void efi_remove_display_info_table(display_info_record* record) {
  if (!record) return;
  // Comes before the free, so that the firmware's table never points to freed memory.
  efi_withdraw_table(display_info_guid);
  efi_free_pool(record);
}

void fill_display_info_record(display_info_record* record, const EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* mode) {
  record->video_type = video_type_efi;
  record->display_width = static_cast<uint16_t>(mode->Info->HorizontalResolution);
  record->display_height = static_cast<uint16_t>(mode->Info->VerticalResolution);
  record->page_count = 1;
  describe_pixels(record, *mode->Info);

  record->framebuffer_base_low = static_cast<uint32_t>(mode->FrameBufferBase);
  record->framebuffer_base_high = static_cast<uint32_t>(mode->FrameBufferBase >> 32);
  // Needs the line length that describe_pixels has just stored: 1080 lines of 7680 bytes give
  // 8,294,400.
  record->framebuffer_size = uint32_t{record->display_height} * record->bytes_per_line;
  // A base of 0x4000000000 has 0x40 in its high half and so sets the second flag. Flags set
  // earlier are kept.
  record->capability_flags |= display_filled | (record->framebuffer_base_high != 0 ? display_base_is_64_bit : 0);
}

}  // namespace velto
