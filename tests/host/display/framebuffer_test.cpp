/*
 * Checks which graphics mode the loader picks and what its display record then holds, with fake
 * outputs in place of hardware. Most cases run boot() and then look at the published table, the
 * console text and the recorded calls. The mode choice cases instead parse a request and then call
 * efi_configure_framebuffer directly, in that order. Rule violations surface when the
 * checked_machine is destroyed.
 */
#include "display/framebuffer.h"

#include "checked_machine.h"
#include "display/video_option.h"
#include "fake/devices.h"

namespace velto {
namespace {

using modes = std::vector<graphics_mode>;
constexpr EFI_PIXEL_BITMASK rgb565 = {0xf800, 0x07e0, 0x001f, 0};
constexpr EFI_PIXEL_BITMASK rgb888 = {0xff0000, 0xff00, 0xff, 0};

// The index is the mode number in the requests below. Formats 0 and 1 are rgb and bgr, 2 takes its
// layout from the masks, and 3 is blt-only, so modes 0 and 7 are unusable.
const modes varied = {mode(640, 480, 3),  mode(640, 480, 2, rgb565),   mode(640, 480, 0),
                      mode(640, 480, 1),  mode(1024, 768, 2, rgb888),  mode(1024, 768, 1),
                      mode(1024, 768, 0), mode(4000, 3000, 0x80000000)};
constexpr uint32_t at_start = 3;

// In the fourth case the red mask 0xff00ff has a gap but counts as 24 bits; with 8, 0 and 1 for
// the other masks a pixel has 33 bits, and a line of 1 + 8 pixels takes 9 * 33 / 8 = 37 bytes,
// rounded down. The fifth overflows 16-bit fields: its line of 0x13fff * 4 = 0x4fffc bytes is
// stored as 0xfffc.
TEST(Display, RecordLayout) {
  const struct {
    graphics_mode shown;
    uint64_t base;
    uint16_t width, height, bits, line;
    std::string colours;
  } cases[] = {
      {mode(640, 480, 0), 0xfffff000, 640, 480, 32, 648 * 4, {8, 0, 8, 8, 8, 16, 8, 24}},
      {mode(640, 480, 1), 0x100000000, 640, 480, 32, 648 * 4, {8, 16, 8, 8, 8, 0, 8, 24}},
      {mode(640, 480, 2, rgb565), 0x1234567000, 640, 480, 16, 648 * 2, {5, 11, 6, 5, 5, 0, 0, 0}},
      {mode(1, 1, 2, {0xff00ff, 0xff00, 0, 0x80000000}), 0, 1, 1, 33, 37, {24, 0, 8, 8, 0, 0, 1, 31}},
      {mode(0x13ff7, 0x1ffff, 1), 0, 0x3ff7, 0xffff, 32, 0xfffc, {8, 16, 8, 8, 8, 0, 8, 24}},
  };
  for (const auto& c : cases) {
    checked_machine m;
    m.add<display>(modes{c.shown}, 0, c.base);
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    const void* record = m.table(VELTO_DISPLAY_INFO_TABLE_GUID);
    ASSERT_EQ(m.ram.pool[record], (block{64, EfiACPIReclaimMemory}));
    const uint32_t low = c.base;
    const uint32_t high = c.base >> 32;
    constexpr uint16_t zero = 0;
    // The parts add up to 15 + 23 + 8 + 18 = 64 bytes. The 1U keeps height times line unsigned,
    // since 0xffff * 0xfffc does not fit the int to which both would be promoted.
    EXPECT_EQ(bytes_at(record, 64),
              std::string(15, '\0') +
                  pack('\x70', zero, c.width, c.height, c.bits, low, 1U * c.height * c.line, 0U, c.line) + c.colours +
                  pack(0U, uint16_t{1}, zero, high != 0 ? 3U : 1U, high, zero));
  }
}

// Auto expects mode 5: the largest usable area, deeper than mode 4 and listed before its equal,
// mode 6. When the fifth QueryMode fails, mode 4 is passed over and 1024x768 falls to mode 5.
// Asking for the current mode succeeds even though QueryMode fails.
TEST(Display, ModeChoice) {
  const struct {
    const char* request;
    uint32_t chosen;
    const char* failing = "";
    size_t nth = 0;
    std::string console = "";
  } cases[] = {
      {"", at_start},
      {"mode=3", at_start, "QueryMode"},
      {"mode=4", 4},
      {"mode=8", at_start, "", 0, error("Requested mode is invalid")},
      {"mode=4", at_start, "QueryMode", 0, error("Couldn't get mode information")},
      {"mode=0", at_start, "", 0, error("Invalid PixelFormat")},
      {"mode=7", at_start, "", 0, error("Invalid PixelFormat")},
      {"mode=4", at_start, "SetMode", 0, error("Failed to set requested mode")},
      {"640x480", at_start},
      {"640x480-rgb", 2},
      {"640x480-16", 1},
      {"640x768", at_start},
      {"1024x768", 4},
      {"1024x768", 5, "QueryMode", 5},
      {"1024x768-24", 4},
      {"1024x768-32", 5},
      {"1024x768-rgb", 6},
      {"4000x3000", at_start},
      {"auto", 5},
      {"auto", at_start, "QueryMode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    checked_machine m;
    const display& output = m.add<display>(varied, at_start);
    m.fail(c.failing, EFI_DEVICE_ERROR, c.nth);
    parse_efifb_video_option(c.request);
    display_info_record record{};
    EXPECT_EQ(efi_configure_framebuffer(&record), EFI_SUCCESS);
    EXPECT_EQ(output.state.Mode, c.chosen);
    // The right side is 0 or 1, so a second SetMode would fail the test as well. A failed attempt
    // also counts.
    EXPECT_EQ(m.count_of("SetMode"), c.chosen != at_start || c.failing == "SetMode"s);
    EXPECT_EQ(+record.display_width, varied[c.chosen].HorizontalResolution);
    EXPECT_EQ(m.console, c.console);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

// An output's width is its position in the string, so the published width tells which one was
// picked. In "Bu" a usable plain output beats a blt-only console; with "Bb" boot still succeeds,
// but no record remains.
TEST(Display, PrefersTheFirstUsableConsole) {
  // One letter for each output: usable or blt-only, in capitals for a console.
  const std::pair<std::string, int> cases[] = {{"uUU", 1}, {"buu", 1}, {"Bu", 1}, {"Bb", -1}, {"", -1}};
  for (const auto& [outputs, chosen] : cases) {
    checked_machine m;
    for (size_t i = 0; i < outputs.size(); ++i) {
      // The usable 9x9 mode is not the current one, and it must not make a blt-only output
      // eligible.
      m.add<display>(modes{mode(i, 1, tolower(outputs[i]) == 'u' ? 1 : 3), mode(9, 9)});
      if (isupper(outputs[i])) m.handles.back().protocols[pack(EFI_CONSOLE_OUT_DEVICE_GUID)] = &m;
    }
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    const auto* record = static_cast<display_info_record*>(m.table(VELTO_DISPLAY_INFO_TABLE_GUID));
    EXPECT_EQ(record ? record->display_width : -1, chosen) << outputs;
    EXPECT_EQ(m.console, "");
  }
}

// Both waits mean ten seconds: the timer counts units of 100 ns and the stall counts microseconds.
// The timer is set before the key is looked for, so a pressed key leaves the tick count the same.
TEST(Display, ListsItsModesAndWaits) {
  const std::string listing =
      "Available graphics modes are 0-5\n  * = current mode\n  - = unusable mode\n"
      "Mode   0  -: Resolution 640x480-blt\nMode   1   : Resolution 640x480-16\nMode   2 * : Resolution 800x600-rgb\n"
      "Mode   3   : Resolution 1x2-bgr\nMode   4   : Resolution 1x2-\nMode   5  -: Resolution 1x2-xxx\n"
      "\nPress any key to continue (or wait 10 seconds)\n";
  const struct {
    const char16_t* options;
    bool has_input, pressed;
    std::string complaint;
  } cases[] = {{u"video=efifb:list", true, true},
               {u"video=efifb:list", true, false},
               {u"video=efifb:list", false, false, error("Unable to read key, continuing in 10 seconds")},
               {u"video=efifb:list quiet", false, false}};
  for (const auto& c : cases) {
    checked_machine m;
    m.add<display>(modes{varied[0], varied[1], mode(800, 600, 0), mode(1, 2), mode(1, 2, 2), mode(1, 2, 9)}, 2);
    m.set_options(c.options);
    if (!c.has_input) m.system_table.ConIn = nullptr;
    if (c.pressed) m.pressed_key = ' ';
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    EXPECT_EQ(m.console, listing + c.complaint);
    EXPECT_EQ(m.timer_ticks, c.has_input ? 100'000'000 : 0);
    EXPECT_EQ(m.stalled_microseconds, c.has_input ? 0 : 10'000'000);
    EXPECT_EQ(m.count_of("SetMode"), 0);
  }
}

// Just the first installation fails, because the later ones are needed for the boot to succeed.
TEST(Display, WithoutARecordNoModeIsSet) {
  checked_machine m;
  m.add<display>(varied, at_start);
  m.set_options(u"video=efifb:auto");
  m.fail("InstallConfigurationTable", EFI_DEVICE_ERROR, 1);
  ASSERT_EQ(m.boot(), EFI_SUCCESS);
  EXPECT_EQ(m.count_of("LocateHandleBuffer"), 0);
  EXPECT_EQ(m.console, "");
}

// The fake rejects the withdrawal of a table that is not published, so a second withdrawal would
// show up as a violation. Without an output, no record is left by the time the exit fails.
TEST(Display, AFailedHandOffWithdrawsTheRecordExactlyOnce) {
  for (const bool has_output : {true, false}) {
    checked_machine m;
    if (has_output) m.add<display>(varied, at_start);
    m.fail("ExitBootServices", EFI_DEVICE_ERROR);
    EXPECT_EQ(m.boot(), EFI_LOAD_ERROR);
    EXPECT_EQ(m.table(VELTO_DISPLAY_INFO_TABLE_GUID), nullptr);
    EXPECT_NE(m.table(VELTO_MEMRESERVE_CONFIG_TABLE_GUID), nullptr);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

}  // namespace
}  // namespace velto
