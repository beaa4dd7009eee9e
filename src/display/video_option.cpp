/*
 * Parses the option text into graphics_request, which the mode chooser reads later. An item is
 * tried as a mode number, then as a keyword, then as a resolution. The request is written only
 * once the whole item has been understood, so a bad item leaves an earlier choice standing.
 */
#include "display/video_option.h"

#include "firmware/char_class.h"
#include "firmware/comma_list.h"
#include "firmware/string_to_number.h"
#include "uefi/graphics.h"

namespace velto {
namespace {

bool take_word(const char** at, const char* word) {
  const char* rest = after_prefix(*at, word);
  if (rest) *at = rest;
  return rest != nullptr;
}

bool take_decimal(const char** at, uint32_t* value) {
  if (!is_digit(**at)) return false;
  *value = static_cast<uint32_t>(string_to_u64(*at, at, 10));
  return true;
}

void parse_mode_number(const char* at) {
  const auto number = static_cast<uint32_t>(string_to_u64(at, &at, detect_base));
  // Characters left over after the number, as in mode=3z, spoil the item.
  if (!is_item_end(at)) return;
  graphics_request.kind = request_mode_number;
  graphics_request.mode_number = number;
}

void parse_resolution(const char* at) {
  uint32_t width = 0;
  uint32_t height = 0;
  if (!take_decimal(&at, &width) || !take_word(&at, "x") || !take_decimal(&at, &height)) return;

  int32_t pixel_order = any_pixel_order;
  uint32_t depth = any_depth;
  // The bare dash is tried last, since it also begins the other two. For 800x600-32 it is the one
  // that matches, and a depth of 32 follows.
  if (take_word(&at, "-rgb")) {
    pixel_order = PixelRedGreenBlueReserved8BitPerColor;
  } else if (take_word(&at, "-bgr")) {
    pixel_order = PixelBlueGreenRedReserved8BitPerColor;
  } else if (take_word(&at, "-") && !take_decimal(&at, &depth)) {
    return;
  }
  if (is_item_end(at)) {
    graphics_request = {request_resolution, {width}, height, pixel_order, static_cast<uint8_t>(depth)};
  }
}

}  // namespace

// Zero at the start, so the kind is request_none until an item is accepted.
graphics_request_record graphics_request;

void parse_efifb_video_option(const char* text) {
  for (const char* item = text; *item != '\0'; item = next_list_item(item)) {
    if (const char* number = after_prefix(item, "mode=")) {
      parse_mode_number(number);
    } else if (is_list_item(item, "auto")) {
      graphics_request.kind = request_auto;
    } else if (is_list_item(item, "list")) {
      graphics_request.kind = request_list;
    } else {
      parse_resolution(item);
    }
  }
}

}  // namespace velto
