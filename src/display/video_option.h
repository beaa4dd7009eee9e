// The user's choice of graphics mode, from "video=efifb:...".
#pragma once

#include <stdint.h>

namespace velto {

enum graphics_request_kind : uint32_t {
  request_none = 0,
  request_mode_number = 1,
  request_resolution = 2,
  request_auto = 3,
  request_list = 4,
};

constexpr int32_t any_pixel_order = -1;
constexpr uint8_t any_depth = 0;

// Only the fields that belong to `kind` mean anything.
struct graphics_request_record {
  graphics_request_kind kind;
  union {
    uint32_t mode_number;
    uint32_t width;
  };
  uint32_t height;
  int32_t pixel_order;  // a PixelFormat, or any_pixel_order
  uint8_t depth;
};
extern graphics_request_record graphics_request;

// Takes comma-separated items: mode=N, WxH, WxH-rgb, WxH-bgr, WxH-DEPTH, auto or list. The last valid one wins; the
// others are skipped without a word.
void parse_efifb_video_option(const char* text);

}  // namespace velto
