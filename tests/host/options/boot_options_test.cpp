/*
 * Checks the path from a command line to the loader's settings, layer by layer.
 * efi_parse_boot_options splits the text into parameters and sets global flags, split_next_param
 * finds one parameter and its value, and the number readers decode integers, lists and sizes.
 * Besides the value, the reader tests check the position where reading stopped, because callers go
 * on from there.
 */
#include "options/boot_options.h"

#include "checked_machine.h"
#include "firmware/log.h"
#include "option_flags.h"
#include "options/number_readers.h"
#include "options/tokens.h"

namespace velto {
namespace {

// Whatever differs from the start.
std::string settings() {
  // Adds a word for each flag that equals 1, and the console threshold only if it differs from 5.
  // Quiet gives 3 and debug gives 10.
  return ""s + (kaslr_off == 1 ? "kaslr " : "") + (initrd_off == 1 ? "initrd " : "") +
         (virtual_map_off == 1 ? "vamap " : "") + (soft_reserve_off == 1 ? "reserve " : "") +
         (pci_dma_stop_at_exit == 1 ? "dma " : "") +
         (console_log_threshold != 5 ? std::to_string(console_log_threshold) : "");
}

TEST(BootOptions, Effects) {
  // A later efi= list replaces an earlier one, unless it is empty or has no value. Names must
  // match in full and in case. A bare -- ends the options even in quotes, but --= does not. The
  // last text has 2042 + 7 characters and only 2047 are read, so "quietly" is seen as "quiet".
  const std::pair<std::string, std::string> cases[] = {
      {" \t ", ""},
      {"nokaslr=0 noinitrd= quiet=no", "kaslr initrd 3"},
      {"nokaslrx xquiet NOINITRD efi video mem_encrypt=on", ""},
      {"efi=nochunk,,novamap,nosoftreserve,disable_early_pci_dma,debug", "vamap reserve dma 10"},
      {"efi=NOVAMAP,novamapx,xdebug", ""},
      {"efi=nosoftreserve efi=novamap", "vamap "},
      {"efi=novamap,nosoftreserve efi=", "vamap "},
      {"efi=nosoftreserve efi", "reserve "},
      {"efi=no_disable_early_pci_dma,disable_early_pci_dma", ""},
      {"efi=no_disable_early_pci_dma efi=disable_early_pci_dma", "dma "},
      {"quiet efi=debug", "10"},
      {"efi=\"debug\" \"quiet\"", "3"},
      {"quiet -- nokaslr", "3"},
      {"\"--\" nokaslr", ""},
      {"--= nokaslr", "kaslr "},
      {"x=\"a nokaslr\" \u00e0quiet", "3"},
      {std::string(2042, ' ') + "quietly", "3"},
  };
  for (const auto& [text, expected] : cases) {
    checked_machine m;
    EXPECT_EQ(efi_parse_boot_options(text.c_str()), EFI_SUCCESS);
    EXPECT_EQ(settings(), expected) << text;
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
  EXPECT_EQ(efi_parse_boot_options(nullptr), EFI_SUCCESS);
}

TEST(BootOptions, Tokens) {
  const struct {
    std::string text;
    // A null value means that there was no equals sign, an empty one that nothing followed it. An
    // equals sign in first place belongs to the name. Quotes are removed only around a whole
    // parameter or value, so one in the middle stays.
    const char *parameter, *value, *rest;
  } cases[] = {{"a=b=c  d", "a", "b=c", "d"},
               {"=a", "=a", nullptr, ""},
               {"=a=b", "=a", "b", ""},
               {"a=", "a", "", ""},
               {"\"a=b c\" d", "a", "b c", "d"},
               {"a=\"b c\"d e", "a", "b c\"d", "e"},
               {"a\"b c\"", "a\"b c\"", nullptr, ""},
               {"a=\"b c", "a", "b c", ""},
               {"a=\"", "a", "", ""},
               {"\"", "", nullptr, ""},
               {"\"\" a", "", nullptr, "a"}};
  // Each case is copied because the function writes terminators into the text it splits.
  for (auto c : cases) {
    char* parameter = nullptr;
    char* value = nullptr;
    EXPECT_STREQ(split_next_param(c.text.data(), &parameter, &value), c.rest);
    EXPECT_STREQ(parameter, c.parameter);
    EXPECT_STREQ(value, c.value);
  }
}

TEST(NumberReaders, OneListItem) {
  const struct {
    const char* text;
    // 0 means no number, 1 a number, 2 a number whose comma was consumed, and 3 a number followed
    // by a dash that is left in place. Values are cut to 32 bits, so 4294967297 becomes 1. A lone
    // minus is consumed and stores 0, while null or empty text leaves the value alone.
    int result;
    int32_t value;
    const char* rest;
  } cases[] = {{nullptr, 0, 7, nullptr}, {"", 0, 7, ""},       {"-x", 0, 0, "x"},
               {"-0x10 ", 1, -16, " "},  {"010,2", 2, 8, "2"}, {"4294967297-3", 3, 1, "-3"}};
  for (auto c : cases) {
    int32_t value = 7;
    EXPECT_EQ(parse_next_list_int(&c.text, &value), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_STREQ(c.text, c.rest);
  }
}

TEST(NumberReaders, ListsStayWithinTheirArray) {
  constexpr int32_t unset = 99;
  const struct {
    const char* text;
    // The array length, including slot 0, which receives the number of entries. With 0 nothing but
    // the count is stored: "1,4-6" gives 4. With 1 or a negative length no text is read.
    int32_t count;
    // For enormous ranges the count stops at INT32_MAX instead of wrapping round.
    std::vector<int32_t> slots;
    const char* rest;
  } cases[] = {
      {"1,3-5,-7 8", 7, {5, 1, 3, 4, 5, -7, unset}, " 8"},
      {"1,2,3", 3, {2, 1, 2}, "3"},
      {"2-2", 3, {1, 2, unset}, ""},
      {"1,5-2", 4, {1, 1, 5, unset}, "2"},
      {"1-9", 3, {8, 1, 2}, "9"},
      {"1,4-6", 0, {4}, ""},
      {"1", 1, {0}, "1"},
      {"1", -1, {0}, "1"},
      {"5,0-2147483647,1", 4, {INT32_MAX, 5, 0, 1}, "2147483647,1"},
      {"-2147483648-2147483647,1", 2, {INT32_MAX, INT32_MIN}, "2147483647,1"},
  };
  for (const auto& c : cases) {
    // The slots start at 99, so one that should stay untouched shows any write to it.
    std::vector<int32_t> slots(c.slots.size(), unset);
    EXPECT_STREQ(parse_int_list(c.text, c.count, slots.data()), c.rest);
    EXPECT_EQ(slots, c.slots) << c.text;
  }
}

TEST(NumberReaders, Sizes) {
  // Suffixes are powers of 1024, and just one letter is consumed: "3kB" is 3 * 1024 = 3072 and
  // leaves the B. 16E would be 2^64 and is capped at UINT64_MAX. In "0x1E" the E is a hexadecimal
  // digit, giving 30, and a suffix without a number is not consumed.
  const struct {
    const char* text;
    uint64_t size;
    const char* rest;
  } cases[] = {{"12", 12, ""},        {"3kB", 3072, "B"},    {"0x10M", 16 << 20, ""}, {"1g", 1 << 30, ""},
               {"1T", 1UL << 40, ""}, {"1p", 1UL << 50, ""}, {"15E", 15UL << 60, ""}, {"16E", UINT64_MAX, ""},
               {"0x1E", 30, ""},      {"K", 0, "K"}};
  for (const auto& c : cases) {
    const char* rest = nullptr;
    EXPECT_EQ(parse_size_with_suffix(c.text, &rest), c.size) << c.text;
    EXPECT_STREQ(rest, c.rest);
  }
}

}  // namespace
}  // namespace velto
