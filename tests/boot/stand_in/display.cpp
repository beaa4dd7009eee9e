// The stand-in's look at the display record.

#include "checks.h"
#include "firmware/numbers.h"

namespace velto {
namespace {

constexpr unsigned bar_count = 8;

uint32_t full_field(uint8_t bits, uint8_t shift) { return static_cast<uint32_t>((uint64_t{1} << bits) - 1) << shift; }

// Bar n has red if bit 0 of n is set, green for bit 1 and blue for bit 2. The lower half shows them in reverse.
void paint_colour_bars(const display_info_record& screen, uint8_t* frame_buffer) {
  const unsigned pixel_size = screen.bits_per_pixel / 8;
  for (uint64_t y = 0; y < screen.display_height; ++y) {
    for (uint64_t x = 0; x < screen.display_width; ++x) {
      const uint64_t bar = x * bar_count / screen.display_width;
      const uint64_t colour = y < screen.display_height / 2U ? bar : bar_count - 1 - bar;
      const uint32_t pixel = ((colour & 1) != 0 ? full_field(screen.red_bits, screen.red_shift) : 0) |
                             ((colour & 2) != 0 ? full_field(screen.green_bits, screen.green_shift) : 0) |
                             ((colour & 4) != 0 ? full_field(screen.blue_bits, screen.blue_shift) : 0);
      for (unsigned i = 0; i < pixel_size; ++i) {
        frame_buffer[y * screen.bytes_per_line + x * pixel_size + i] = pixel >> 8 * i;
      }
    }
  }
}

}  // namespace

void check_display() {
  const auto* record = static_cast<const display_info_record*>(find_table(VELTO_DISPLAY_INFO_TABLE_GUID));
  if (!record) return print("display: none\n");
  const display_info_record& screen = *record;
  const uint64_t base = uint64_t{screen.framebuffer_base_high} << 32 | screen.framebuffer_base_low;
  print("display: %ux%u, %u bits, %u bytes a line, red %u@%u green %u@%u blue %u@%u\n", screen.display_width,
        screen.display_height, screen.bits_per_pixel, screen.bytes_per_line, screen.red_bits, screen.red_shift,
        screen.green_bits, screen.green_shift, screen.blue_bits, screen.blue_shift);

  check(lies_in(EfiACPIReclaimMemory, record, sizeof(*record)), "the display record is in ACPI-reclaim memory");
  check(screen.video_type == 0x70 && screen.page_count == 1 && screen.capability_flags == (base >> 32 != 0 ? 3 : 1),
        "the display record is filled in");
  if (check(base != 0 && screen.framebuffer_size == uint32_t{screen.bytes_per_line} * screen.display_height &&
                screen.bytes_per_line >= screen.display_width * screen.bits_per_pixel / 8,
            "the frame buffer holds the picture")) {
    paint_colour_bars(screen, pointer_to<uint8_t>(base));
  }
}

}  // namespace velto
