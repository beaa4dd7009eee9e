/*
 * Drives console output, log messages and the timed key wait against the fake machine, and
 * compares what reached it with tables of expected results. Each case builds a new machine, so
 * text, timers and injected failures do not carry over to the next.
 */
#include "firmware/console.h"

#include "checked_machine.h"
#include "firmware/log.h"

namespace velto {
namespace {

// A chunk ends once it holds 126 units, but a line end or surrogate pair begun at 125 is kept
// whole and makes 127. Every \n gains a \r, even after another \r. Bytes that are not valid UTF-8
// come out one by one as units of the same value.
TEST(Console, ConvertsToUtf16InChunks) {
  const auto narrow = [](size_t count) { return std::string(count, 'x'); };
  const auto wide = [](size_t count) { return std::u16string(count, 'x'); };
  const std::pair<std::string, std::vector<std::u16string>> cases[] = {
      {"", {}},
      {"a\nb\r\n", {u"a\r\nb\r\r\n"}},
      {narrow(200), {wide(126), wide(74)}},
      {narrow(125) + "\nx", {wide(125) + u"\r\n", u"x"}},
      {narrow(125) + "\U0001f600", {wide(125) + u"\U0001f600"}},
      {"\u00e9\u20ac\U0010ffff", {u"\u00e9\u20ac\U0010ffff"}},
      {"\xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \xff\xf8 \xe2\x82",
       {u"\xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \xff\xf8 \xe2\x82"}},
  };
  for (const auto& [text, writes] : cases) {
    checked_machine m;
    efi_console_write_utf8(text.c_str());
    EXPECT_EQ(m.console_writes, writes) << text;
  }
}

// A marked message shows only if its level is below the threshold; an unmarked one shows even at
// 0. Level 8 is no valid mark, so its two bytes are printed as text.
TEST(Console, LogFiltersMarksAndCuts) {
  const std::string longest(255, 'x');
  const struct {
    int32_t threshold;
    const char* format;
    std::string argument, shown;
    // Counts the text without "EFI stub: ", so "ERROR: x\n" gives 9. Up to 255 characters fit; one
    // more gives -1 and the truncation note.
    int32_t result;
  } cases[] = {
      {5, LOG_ERROR "%s\n", "x", "EFI stub: ERROR: x\n", 9},
      {5, LOG_WARNING "%s", "x", "EFI stub: WARNING: x", 10},
      {5, LOG_INFO "%s", "x", "", 0},
      {3, LOG_ERROR "%s", "x", "", 0},
      {10, LOG_LEVEL(7) "%s", "x", "EFI stub: x", 1},
      {0, LOG_LEVEL(c) "%s", "x", "x", 1},
      {0, LOG_LEVEL(8) "%s", "x", "\0018x", 3},
      {0, "%s", longest, longest, 255},
      {0, "%s!", longest, longest + "[Message truncated]\n", -1},
  };
  for (const auto& c : cases) {
    checked_machine m;
    // The threshold is a global that outlives the machine, so each case has to set it.
    console_log_threshold = c.threshold;
    EXPECT_EQ(efi_log_printf(c.format, c.argument.c_str()), c.result);
    EXPECT_EQ(m.console, c.shown);
  }
}

TEST(Console, KeyWaitAlwaysClosesItsTimer) {
  const struct {
    bool pressed;
    const char* failing;
    EFI_STATUS status;
  } cases[] = {{true, "", EFI_SUCCESS},
               {false, "", EFI_TIMEOUT},
               {true, "CreateEvent", EFI_DEVICE_ERROR},
               {true, "SetTimer", EFI_DEVICE_ERROR},
               {true, "WaitForEvent", EFI_DEVICE_ERROR},
               {true, "ReadKeyStroke", EFI_DEVICE_ERROR}};
  for (const auto& c : cases) {
    checked_machine m;
    if (c.pressed) m.pressed_key = 'k';
    m.fail(c.failing, EFI_DEVICE_ERROR);
    EFI_INPUT_KEY key{};
    EXPECT_EQ(efi_wait_key_timeout(7, &key), c.status) << c.failing;
    // The key starts as zero, so this also shows that a failed wait stored nothing.
    EXPECT_EQ(key.UnicodeChar, c.status == EFI_SUCCESS ? 'k' : 0);
    // UEFI timers count in units of 100 ns, so 7 microseconds are 70. Where a failure comes before
    // the wait, both sides are 0.
    EXPECT_EQ(m.timer_ticks, m.count_of("WaitForEvent") * 70);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

}  // namespace
}  // namespace velto
