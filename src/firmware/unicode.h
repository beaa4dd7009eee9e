// The facts about UTF-8 and UTF-16 that both directions of conversion need.
#pragma once

namespace velto {

// A UTF-16 unit that may be read at any address. In a boot option, the load options follow a device path of any length.
using unaligned_char16 [[gnu::aligned(1)]] = char16_t;
static_assert(alignof(unaligned_char16) == 1);

constexpr char32_t first_high_surrogate = 0xd800;
constexpr char32_t first_low_surrogate = 0xdc00;
constexpr char32_t first_paired_code_point = 0x10000;
constexpr char32_t last_code_point = 0x10ffff;
constexpr char32_t replacement_character = 0xfffd;
constexpr unsigned surrogate_bits = 10;
constexpr char32_t surrogate_mask = (1 << surrogate_bits) - 1;

constexpr bool is_high_surrogate(char32_t unit) { return (unit & ~surrogate_mask) == first_high_surrogate; }
constexpr bool is_low_surrogate(char32_t unit) { return (unit & ~surrogate_mask) == first_low_surrogate; }
constexpr bool is_surrogate(char32_t unit) { return is_high_surrogate(unit) || is_low_surrogate(unit); }

// Every UTF-8 byte but a sequence's first is 10xxxxxx.
constexpr unsigned continuation_mark = 0x80;
constexpr unsigned continuation_bits = 6;
constexpr unsigned continuation_mask = (1 << continuation_bits) - 1;
constexpr int longest_utf8_sequence = 4;

constexpr int utf8_length(char32_t code_point) {
  return 1 + (code_point >= 0x80) + (code_point >= 0x800) + (code_point >= first_paired_code_point);
}

}  // namespace velto
