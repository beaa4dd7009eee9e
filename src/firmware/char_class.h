// The classes of the 256 Latin-1 characters.
#pragma once

#include <stdint.h>

namespace velto {

// One bit each, so that a character can have several: 'A' is class_upper | class_hex_letter, 0x41.
enum char_class : uint8_t {
  class_upper = 0x01,
  class_lower = 0x02,
  class_digit = 0x04,
  class_control = 0x08,
  class_punctuation = 0x10,
  class_space = 0x20,
  // The letters A to F in either case; is_hex_digit adds the digits.
  class_hex_letter = 0x40,
  class_hard_space = 0x80,
};

struct char_classes {
  uint8_t of[256];
};
extern const char_classes char_class_table;

// True if the character has at least one of the classes. Without the cast, 0xe9 would index at -23
// where char is signed.
inline bool has_class(char character, uint8_t classes) {
  return (char_class_table.of[static_cast<uint8_t>(character)] & classes) != 0;
}
inline bool is_blank(char character) { return has_class(character, class_space); }
inline bool is_digit(char character) { return has_class(character, class_digit); }
inline bool is_hex_digit(char character) { return has_class(character, class_digit | class_hex_letter); }

// For ASCII letters; decimal digits pass unchanged.
constexpr char to_lower(char character) { return static_cast<char>(character | 0x20); }

}  // namespace velto
