/*
 * Checks the small routines that the firmware code uses in place of a C library, along with the
 * configuration table lookup. Where the host has an equivalent function, results are compared with
 * it; elsewhere tables give the expected values, mainly for overlap, wrapping and malformed input.
 */
#include "checked_machine.h"
#include "firmware/char_class.h"
#include "firmware/memory.h"
#include "firmware/string_to_number.h"
#include "firmware/strings.h"
#include "firmware/system_table.h"

namespace velto {
namespace {

TEST(Primitives, CopyAndFillWorkBeforeAndAfterTheExit) {
  checked_machine m;
  // Null boot services stand for the time after the exit, when the firmware's routines can no
  // longer be called.
  for (EFI_BOOT_SERVICES* services : {m.system_table.BootServices, static_cast<EFI_BOOT_SERVICES*>(nullptr)}) {
    m.system_table.BootServices = services;
    const struct {
      size_t to, from, length;
      const char* expected;
    } cases[] = {
        {1, 0, 5, "aabcde"}, {0, 1, 5, "bcdeff"}, {2, 2, 3, "abcdef"}, {3, 0, 3, "abcabc"}, {1, 0, 0, "abcdef"}};
    for (const auto& c : cases) {
      char text[] = "abcdef";
      EXPECT_EQ(velto::memmove(text + c.to, text + c.from, c.length), text + c.to);
      EXPECT_STREQ(text, c.expected);
    }
    char text[] = "abcd";
    // Only the low byte counts, so 0x1ff fills with 0xff.
    EXPECT_EQ(velto::memset(text + 1, 0x1ff, 2), text + 1);
    EXPECT_STREQ(text, "a\377\377d");
  }
}

TEST(Primitives, TableLookupTakesTheFirstMatchWithinASignedCount) {
  checked_machine m;
  int first = 0;
  int second = 0;
  // The first two GUIDs differ only in the last byte, so the comparison has to cover all 16. The
  // third entry repeats the second GUID and must lose to it.
  EFI_CONFIGURATION_TABLE tables[] = {{{1, 2, 3, {0}}, nullptr}, {{1, 2, 3, {0, 0, 0, 0, 0, 0, 0, 4}}, &first}, {}};
  tables[2] = {tables[1].VendorGuid, &second};
  m.system_table.ConfigurationTable = tables;
  // The count is cut to 32 bits and taken as signed: 0x80000003 is negative and finds nothing,
  // while 0x100000002 becomes 2 and reaches `first`.
  const std::pair<uint64_t, void*> cases[] = {{3, &first}, {1, nullptr}, {0x80000003, nullptr}, {0x100000002, &first}};
  for (const auto& [count, expected] : cases) {
    m.system_table.NumberOfTableEntries = count;
    EXPECT_EQ(efi_lookup_config_table(tables[1].VendorGuid), expected) << count;
  }
}

TEST(Primitives, StringFunctionsAgreeWithTheCLibrary) {
  // C fixes only the sign of a comparison, not its size.
  const auto sign = [](int value) { return (value > 0) - (value < 0); };
  const char* texts[] = {"", "a", "ab", "aab", "abab", "b\xff", "b\x01"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      // memcmp must not read past the shorter text. An empty `b` makes the searched character
      // zero, which strrchr finds at the terminator and memchr, limited to the length, does not.
      const size_t shorter = std::min(::strlen(a), ::strlen(b));
      EXPECT_EQ(sign(velto::strcmp(a, b)), sign(::strcmp(a, b)));
      EXPECT_EQ(sign(velto::strncmp(a, b, 2)), sign(::strncmp(a, b, 2)));
      EXPECT_EQ(sign(velto::memcmp(a, b, shorter)), sign(::memcmp(a, b, shorter)));
      EXPECT_EQ(velto::strstr(a, b), ::strstr(a, b));
      EXPECT_EQ(velto::strrchr(a, *b), ::strrchr(a, *b));
      EXPECT_EQ(velto::memchr(a, *b, ::strlen(a)), ::memchr(a, *b, ::strlen(a)));
    }
  }
}

TEST(Primitives, CharacterClasses) {
  for (int c = 0; c < 0x80; ++c) {
    // The hexadecimal bit is set for letters only: '7' is 0x04, 'a' is 0x42, and the space is 0x20
    // | 0x80 = 0xa0.
    const int expected = (isupper(c) ? 0x01 : 0) | (islower(c) ? 0x02 : 0) | (isdigit(c) ? 0x04 : 0) |
                         (iscntrl(c) ? 0x08 : 0) | (ispunct(c) ? 0x10 : 0) | (isspace(c) ? 0x20 : 0) |
                         (isxdigit(c) && isalpha(c) ? 0x40 : 0) | (c == ' ' ? 0x80 : 0);
    EXPECT_EQ(char_class_table.of[c], expected) << c;
  }
  const std::pair<int, int> upper_half[] = {{0x85, 0}, {0xa0, 0xa0}, {0xbf, 0x10}, {0xd7, 0x10}, {0xde, 1}, {0xdf, 2}};
  for (const auto& [c, expected] : upper_half) EXPECT_EQ(char_class_table.of[c], expected) << c;
}

// With base 0 a "0x" counts only if a digit follows, so "0xg" stops at the x; base 16 skips the
// prefix regardless. Leading blanks are not skipped. The long number is 2^64 + 1 and wraps to 1.
TEST(Primitives, NumberConversion) {
  const struct {
    const char* text;
    unsigned base;
    int64_t value;
    const char* rest;
  } cases[] = {{"0X1fg", 0, 31, "g"}, {"0xg", 0, 0, "xg"},   {"0xg", 16, 0, "g"},
               {"0178", 0, 15, "8"},  {"19a", 0, 19, "a"},   {"0x10", 10, 0, "x10"},
               {" 1", 0, 0, " 1"},    {"-0x10", 0, -16, ""}, {"18446744073709551617", 10, 1, ""}};
  for (const auto& c : cases) {
    const char* rest = nullptr;
    EXPECT_EQ(string_to_i64(c.text, &rest, c.base), c.value) << c.text;
    EXPECT_STREQ(rest, c.rest);
  }
}

}  // namespace
}  // namespace velto
