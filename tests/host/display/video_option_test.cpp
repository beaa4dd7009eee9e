/*
 * Parses whole command lines and compares the resulting global graphics_request, flattened to five
 * numbers. Each command line gets a new machine, whose constructor clears the request, so no case
 * sees the one before.
 */
#include "display/video_option.h"

#include "checked_machine.h"
#include "options/boot_options.h"

namespace velto {
namespace {

// The second number is the width or, for a mode request, the mode number.
std::array<int64_t, 5> request_after(const std::string& command_line) {
  checked_machine m;
  EXPECT_EQ(efi_parse_boot_options(command_line.c_str()), EFI_SUCCESS);
  const auto& request = graphics_request;
  return {request.kind, request.width, request.height, request.pixel_order, request.depth};
}

// Numbers wrap: 4294967298 is 2^32 + 2 and gives mode 2, and depth 288 gives 288 - 256 = 32. A
// mode number may be octal or hexadecimal, but "0x10" is a resolution of 0 by 10. After
// "1024x768-bgr,mode=2" the old height and pixel order remain.
TEST(VideoOption, TheLastValidItemWins) {
  const std::pair<std::string, std::array<int64_t, 5>> cases[] = {
      {"auto,list", {request_list}},
      {",,list,auto,", {request_auto}},
      {"list,foo", {request_list}},
      {"mode=0x1f", {request_mode_number, 31}},
      {"mode=010", {request_mode_number, 8}},
      {"mode=7,mode=", {request_mode_number, 0}},
      {"mode=4294967298", {request_mode_number, 2}},
      {"0x10", {request_resolution, 0, 10, -1, 0}},
      {"800x600-16,1024x768-rgb", {request_resolution, 1024, 768, 0, 0}},
      {"1024x768-bgr,0800x600-288", {request_resolution, 800, 600, -1, 32}},
      {"1024x768-bgr,mode=2", {request_mode_number, 2, 768, 1, 0}},
      {"auto video=\"efifb:mode=1\" video=efifb:bogus video=vesa:list video=efifb", {request_mode_number, 1}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(request_after("video=efifb:" + text), expected) << text;
}

// The quotes keep the space in "1024x768 ," inside the value. Items that start out valid must not
// leave a partial request behind either.
TEST(VideoOption, InvalidItemsChangeNothing) {
  for (const char* text : {"", "1024X768", "x768", "1024x", "1024x-768", "1024x768-", "1024x768-rgbx",
                           "1024x768-rgb-32", "1024x768 ,", "Auto", "autox", "mode=08", "mode=3x"}) {
    EXPECT_THAT(request_after("video=\"efifb:"s + text + '"'), testing::Each(0)) << text;
  }
}

}  // namespace
}  // namespace velto
