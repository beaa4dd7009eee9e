/*
 * Builds the character class table at compile time from a short list of ranges.
 */
#include "firmware/char_class.h"

namespace velto {
namespace {

// Ranges may overlap, and a character collects the classes of each one that holds it: a tab is in
// the first two, so it is both control and space.
constexpr struct {
  uint8_t first;
  uint8_t last;
  uint8_t classes;
} class_ranges[] = {
    {0x00, 0x1f, class_control},
    {0x09, 0x0d, class_space},
    {' ', ' ', class_space | class_hard_space},
    {'!', '/', class_punctuation},
    {'0', '9', class_digit},
    {':', '@', class_punctuation},
    {'A', 'F', class_hex_letter},
    {'A', 'Z', class_upper},
    {'[', '`', class_punctuation},
    {'a', 'f', class_hex_letter},
    {'a', 'z', class_lower},
    {'{', '~', class_punctuation},
    {0x7f, 0x7f, class_control},
    {0xa0, 0xa0, class_space | class_hard_space},
    {0xa1, 0xbf, class_punctuation},
    {0xc0, 0xd6, class_upper},
    {0xd7, 0xd7, class_punctuation},
    {0xd8, 0xde, class_upper},
    {0xdf, 0xf6, class_lower},
    {0xf7, 0xf7, class_punctuation},
    {0xf8, 0xff, class_lower},
};

constexpr char_classes classify_all() {
  char_classes table{};
  for (const auto& range : class_ranges) {
    // The counter is wider than a byte, since a uint8_t could never exceed 0xff and the last range
    // would not end.
    for (unsigned character = range.first; character <= range.last; ++character) table.of[character] |= range.classes;
  }
  return table;
}

}  // namespace

constinit const char_classes char_class_table = classify_all();

}  // namespace velto
