/*
 * Checks the firmware's own snprintf against literal results, the standard library's decimal
 * conversion and exact buffer contents. Most tests go through a helper with a roomy buffer, while
 * the last one calls the function directly to see how it cuts text and which bytes it leaves
 * alone.
 */
#include "firmware/format.h"

#include <random>

#include "checked_machine.h"

namespace velto {
namespace {

// Results must stay below 64 bytes, since the terminator is looked up at the returned length.
// Building the string from that length keeps embedded zero bytes, as from %c with 0.
template <typename... Arguments>
std::string format(const char* text, Arguments... arguments) {
  char buffer[64];
  const int length = velto::snprintf(buffer, sizeof(buffer), text, arguments...);
  EXPECT_EQ(buffer[length], '\0');
  return {buffer, static_cast<size_t>(length)};
}

// Takes 1, 2, 3, 4 and 1 bytes in UTF-8, 11 in all, so it covers each encoded length.
constexpr const char16_t* mixed = u"A\u00e9\u20ac\U0001f600B";
constexpr const char* no_text = nullptr;

// A negative width argument means left alignment, and a negative precision counts as none. For %ls
// the precision counts UTF-8 bytes and never splits a character: of `mixed`, 2 bytes leave room
// for "A" alone, and 10 take the first four characters. A null string prints "(null)" only if the
// precision admits all 6 characters. An unpaired surrogate becomes U+FFFD.
TEST(Format, Directives) {
  const std::pair<std::string, std::string> cases[] = {
      {format("%4d|%-4d|%04d", -4, -4, -4), "  -4|-4  |-004"},
      {format("%+04d|% d|%+ i", 4, 4, 4), "+004| 4|+4"},
      {format("%05.3d|%-05d", 42, 42), "  042|42   "},
      {format("%0*d|%.*d|%0*.*d", -6, 42, -5, 42, 3, -1, 4), "42    |42|004"},
      {format("%.0d|%.d|%.0hhu|%.0hhu", 0, 0, 0, 32), "|||32"},
      {format("%hhd %hhu %hd %hu", 0x1ff, 0x1ff, 0x18000, 0x18000), "-1 255 -32768 32768"},
      {format("%d %u", 0x180000000, 0x180000000), "-2147483648 2147483648"},
      {format("%ld %llu", INT64_MIN, UINT64_MAX), "-9223372036854775808 18446744073709551615"},
      {format("%#o %#o %#.3o %#.0o %lo", 0, 8, 1, 0, UINT64_MAX), "0 010 001 0 1777777777777777777777"},
      {format("%#x %#X|%#.0x|%#06x|%#-6x|%X", 0, 0, 0, 8, 8, 0xabc), "0x0 0X0||0x0008|0x8   |ABC"},
      {format("%#d%+x% u", 8, 8, 8), "888"},
      {format("%p %#p %.3p|%.0p|", 0x1aL, 0x1aL, 0x1aL, 0L), "000000000000001a 0x000000000000001a 01a||"},
      {format("%c|%03c|%-3c|%%", 0, 'A', 'A'), "\0|  A|A  |%"s},
      {format("%.3s|%08s|%lls", "hello", "hello", "hi"), "hel|   hello|hi"},
      {format("%s|%.5s|%.6s|%8s|%ls", no_text, no_text, no_text, no_text, no_text), "(null)||(null)|  (null)|(null)"},
      {format("%.1lc|%lc|%lc|%lc|%3lc", 0x20ac, 0xd800, 0x10041, 0, 0xe9), "\u20ac|\ufffd|A|| \u00e9"},
      {format("%ls|%.2ls|%.9ls|%.10ls", mixed, mixed, mixed, mixed),
       "A\u00e9\u20ac\U0001f600B|A|A\u00e9\u20ac|A\u00e9\u20ac\U0001f600"},
      {format("%ls|%ls|%ls", u"A\xdc00Z", u"A\xd800", u"\xd800\xd800\xdc00"), "A\ufffdZ|A\ufffd|\ufffd\U00010000"},
      {format("%.4ls|%.5ls", u"A\xd800Z", u"A\xd800Z"), "A|A\ufffdZ"},
      {format("%-5ls|%5ls", u"A\u00e9", u"A\u00e9"), "A\u00e9  |  A\u00e9"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// Nothing from the bad directive onwards is printed, not even the plain "b" behind it, and the
// returned length is 1.
TEST(Format, AnUnknownDirectiveEndsTheOutput) {
  for (const char* text : {"a%5%b", "a%zub", "a%nb", "a%hlxb", "a%lllxb", "a%Sb", "a%fb", "a%", "a%-0"}) {
    EXPECT_EQ(format(text, 1), "a") << text;
  }
}

TEST(Format, DecimalDigitsAreExactWithoutDivision) {
  // The fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 random(1);
  for (int i = 0; i < 100'000; ++i) {
    // The shift runs from 0 to 63, which covers every length from 64 bits down to 1. On even
    // rounds each 16-bit group is first raised to at least 0xfff0, so that groups near their
    // maximum are tried as well.
    const uint64_t value = (i % 2 != 0 ? random() : random() | 0xfff0fff0fff0fff0) >> i % 64;
    ASSERT_EQ(format("%lu", value), std::to_string(value));
  }
}

TEST(Format, StoresWholeCharactersWithinTheBuffer) {
  const std::string cases[] = {
      "", "\0"s, "A\0\0"s, "A\u00e9\0"s, "A\u00e9\0#\0"s, "A\u00e9\u20ac\U0001f600\0"s, "A\u00e9\u20ac\U0001f600B\0"s};
  for (const std::string& expected : cases) {
    std::vector<char> buffer(expected.size(), '#');
    // The result is the full length of 11 however little was stored, even for a buffer of size 0.
    EXPECT_EQ(velto::snprintf(buffer.data(), buffer.size(), "%ls", mixed), 11);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
  }
}

}  // namespace
}  // namespace velto
