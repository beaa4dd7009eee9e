#include "firmware/string_to_number.h"

#include "firmware/char_class.h"

namespace velto {
namespace {

bool has_hex_prefix(const char* text) { return text[0] == '0' && to_lower(text[1]) == 'x'; }

unsigned base_of(const char* text) {
  if (has_hex_prefix(text) && is_hex_digit(text[2])) return 16;
  return text[0] == '0' ? 8 : 10;
}

unsigned digit_value(char digit) { return is_digit(digit) ? digit - '0' : to_lower(digit) - 'a' + 10; }

}  // namespace

uint64_t string_to_u64(const char* text, const char** end, unsigned base) {
  if (base == detect_base) base = base_of(text);
  if (base == 16 && has_hex_prefix(text)) text += 2;

  uint64_t value = 0;
  for (; is_hex_digit(*text) && digit_value(*text) < base; ++text) value = value * base + digit_value(*text);
  if (end) *end = text;
  return value;
}

int64_t string_to_i64(const char* text, const char** end, unsigned base) {
  return static_cast<int64_t>(*text == '-' ? -string_to_u64(text + 1, end, base) : string_to_u64(text, end, base));
}

}  // namespace velto
