/*
 * Formats printf-style text into a bounded buffer, converting UTF-16 strings to UTF-8. vsnprintf
 * copies plain characters, parses each directive into a record, and has put_argument fetch the
 * argument and pass it to a writer for numbers, characters or strings. The writers work out the
 * final length first, so that padding can go in front, and send their bytes through one output
 * object. This goes on counting when the buffer is full, which yields the return value and spares
 * most writers any thought of truncation.
 */
#include "firmware/format.h"

#include <stdint.h>

#include "firmware/char_class.h"
#include "firmware/numbers.h"
#include "firmware/strings.h"
#include "firmware/unicode.h"

namespace velto {
namespace {

// Counts every byte and stores those that fit.
struct output {
  char* buf;
  size_t size;
  size_t pos;

  void put(char byte) {
    if (pos < size) buf[pos] = byte;
    ++pos;
  }

  void put(const char* bytes, int64_t count) {
    for (int64_t i = 0; i < count; ++i) put(bytes[i]);
  }

  // A negative count writes nothing, so callers can pass width minus length unchecked.
  void repeat(char byte, int64_t count) {
    for (; count > 0; --count) put(byte);
  }
};

enum class length_modifier { none, hh, h, l, ll };

// One parsed conversion. It must start out zeroed, since take_flag only ever sets flags.
struct directive {
  bool left_justify;
  bool always_sign;
  bool space_sign;
  bool alternate;
  bool zero_fill;
  int64_t width;
  int precision;  // negative when absent
  length_modifier length;
  char conversion;
};

bool take_flag(char character, directive* field) {
  switch (character) {
    case '-': return field->left_justify = true;
    case '+': return field->always_sign = true;
    case ' ': return field->space_sign = true;
    case '#': return field->alternate = true;
    case '0': return field->zero_fill = true;
    default: return false;
  }
}

bool take(const char** cursor, char expected) {
  if (**cursor != expected) return false;
  ++*cursor;
  return true;
}

length_modifier read_length(const char** cursor) {
  if (take(cursor, 'h')) return take(cursor, 'h') ? length_modifier::hh : length_modifier::h;
  if (take(cursor, 'l')) return take(cursor, 'l') ? length_modifier::ll : length_modifier::l;
  return length_modifier::none;
}

// Starts behind the '%' and leaves the cursor on the conversion character.
void read_directive(const char** cursor, va_list* arguments, directive* field) {
  while (take_flag(**cursor, field)) ++*cursor;

  field->width = read_width_or_precision(cursor, arguments);
  // A negative argument for * means left-justified. In 64 bits, negating even the smallest int
  // cannot overflow.
  if (field->width < 0) {
    field->left_justify = true;
    field->width = -field->width;
  }
  // A dot without digits means precision 0; a negative argument for * counts as absent.
  field->precision = take(cursor, '.') ? read_width_or_precision(cursor, arguments) : -1;
  if (field->left_justify || field->precision >= 0) field->zero_fill = false;
  field->length = read_length(cursor);
  // NUL if the format ends early, which put_argument refuses.
  field->conversion = **cursor;
}

void fill_before(output* out, const directive& field, int64_t length) {
  if (!field.left_justify) out->repeat(' ', field.width - length);
}

void fill_after(output* out, const directive& field, int64_t length) {
  if (field.left_justify) out->repeat(' ', field.width - length);
}

// Digits are written backwards from `end`. Each writer returns the first significant one; the value 0 has none.
constexpr size_t most_digits = 22;  // 64 bits in octal

// Adds up the value's 16-bit limbs in base 10,000, where multiplying by reciprocals is exact, so that nothing divides.
char* write_decimal(char* end, uint64_t value) {
  // For 70,000, a is 4464 and b is 1, so the first two columns are 4464 + 5536 = 10,000 and 6. The
  // first leaves the group 0000 and carries 1, which makes the second 7.
  const uint32_t a = value & 0xffff;
  const uint32_t b = value >> 16 & 0xffff;
  const uint32_t c = value >> 32 & 0xffff;
  const uint32_t d = value >> 48;
  // 2^16 = 6'5536, 2^32 = 42'9496'7296, 2^48 = 281'4749'7671'0656
  const uint32_t columns[] = {a + 5536 * b + 7296 * c + 656 * d, 6 * b + 9496 * c + 7671 * d, 42 * c + 4749 * d,
                              281 * d, 0};

  char* first = end;
  uint32_t carry = 0;
  // No sum goes much above 1.1 thousand million, so 32 bits hold it. The last column is 0 and only
  // takes up the final carry, the top four of 20 digits.
  for (const uint32_t column : columns) {
    const uint32_t sum = column + carry;
    // The product needs 64 bits; the factor is 2^43 / 10,000, rounded up.
    carry = static_cast<uint32_t>(sum * uint64_t{879'609'303} >> 43);  // sum / 10,000
    uint32_t group = sum - 10'000 * carry;
    for (int i = 0; i < 4; ++i) {
      const uint32_t tens = group * 3277 >> 15;  // group / 10
      *--first = static_cast<char>('0' + group - 10 * tens);
      group = tens;
    }
  }
  while (first != end && *first == '0') ++first;
  return first;
}

// Takes 3 or 4 bits at a time from the low end: 0x1f gives F, then 1.
char* write_bit_groups(char* end, uint64_t value, unsigned bits, bool lower_case) {
  for (; value != 0; value >>= bits) {
    const char digit = "0123456789ABCDEF"[value & ((1U << bits) - 1)];
    *--end = lower_case ? to_lower(digit) : digit;
  }
  return end;
}

char* write_digits(char* end, uint64_t value, char conversion) {
  switch (conversion) {
    case 'o': return write_bit_groups(end, value, 3, false);
    case 'X': return write_bit_groups(end, value, 4, false);
    case 'x':
    case 'p': return write_bit_groups(end, value, 4, true);
    default: return write_decimal(end, value);
  }
}

// `prefix` is the sign or the base mark; no conversion has both.
void put_number(output* out, const directive& field, const char* prefix, uint64_t magnitude) {
  char scratch[most_digits];
  const char* digits = write_digits(scratch + most_digits, magnitude, field.conversion);
  const int64_t significant = scratch + most_digits - digits;

  // A precision of 1 prints the value 0 as one digit, where an explicit 0 prints none. A pointer
  // gets 16 digits.
  const int default_precision = field.conversion == 'p' ? 16 : 1;
  int64_t count = max<int64_t>(significant, field.precision < 0 ? default_precision : field.precision);
  // Octal's mark is a leading zero, added only if the precision has not supplied one: 8 gives 010
  // with both %#o and %#.3o.
  if (field.alternate && field.conversion == 'o' && count == significant) ++count;
  const auto prefix_length = static_cast<int64_t>(strnlen(prefix, 2));
  // Zero filling acts as a larger precision, so the zeros go behind the sign: %05d of -42 has a
  // prefix of 1 and a count of 4, giving -0042.
  if (field.zero_fill) count = max(count, field.width - prefix_length);

  fill_before(out, field, prefix_length + count);
  out->put(prefix, prefix_length);
  out->repeat('0', count - significant);
  out->put(digits, significant);
  fill_after(out, field, prefix_length + count);
}

void put_signed(output* out, const directive& field, int64_t value) {
  const char* plus = field.always_sign ? "+" : field.space_sign ? " " : "";
  const auto bits = static_cast<uint64_t>(value);
  // Negated as unsigned, so that the smallest int64_t becomes 2^63 without overflow.
  put_number(out, field, value < 0 ? "-" : plus, value < 0 ? -bits : bits);
}

void put_hexadecimal(output* out, const directive& field, uint64_t value) {
  const bool has_digits = value != 0 || field.precision != 0;
  const char* mark = field.conversion == 'X' ? "0X" : "0x";
  put_number(out, field, field.alternate && has_digits ? mark : "", value);
}

// Types narrower than int are passed as int, so they are read as int and then cut down: %hhd of
// 200 prints -56. Both l and ll read 64 bits.
int64_t take_signed(length_modifier length, va_list* arguments) {
  switch (length) {
    case length_modifier::hh: return static_cast<int8_t>(va_arg(*arguments, int));
    case length_modifier::h: return static_cast<int16_t>(va_arg(*arguments, int));
    case length_modifier::none: return va_arg(*arguments, int);
    default: return va_arg(*arguments, int64_t);
  }
}

uint64_t take_unsigned(length_modifier length, va_list* arguments) {
  switch (length) {
    case length_modifier::hh: return static_cast<uint8_t>(va_arg(*arguments, int));
    case length_modifier::h: return static_cast<uint16_t>(va_arg(*arguments, int));
    case length_modifier::none: return va_arg(*arguments, unsigned);
    default: return va_arg(*arguments, uint64_t);
  }
}

void put_bytes(output* out, const directive& field, const char* bytes, int64_t length) {
  fill_before(out, field, length);
  out->put(bytes, length);
  fill_after(out, field, length);
}

// A character that would be cut is left out whole, and the stored text ends where it would have begun.
void put_utf8(output* out, char32_t code_point) {
  const int length = utf8_length(code_point);
  if (length == 1) {
    out->put(static_cast<char>(code_point));
  } else if (out->pos + length >= out->size) {
    // The terminator needs room too: with size 8 and pos 5, a three-byte character is cut. A NUL
    // goes in at 5 and pos still rises to 8, so no later byte is stored behind it.
    out->put('\0');
    out->pos += length - 1;
  } else {
    unsigned shift = continuation_bits * (length - 1);
    // For U+00E9, 0xff00 >> 2 has the low byte 0xc0. The top bits, 3, make that C3, and the low
    // six bits make A9.
    const unsigned leading_ones = 0xff00U >> length;
    out->put(static_cast<char>(leading_ones | code_point >> shift));
    while (shift != 0) {
      shift -= continuation_bits;
      out->put(static_cast<char>(continuation_mark | (code_point >> shift & continuation_mask)));
    }
  }
}

char32_t take_utf16_character(const unaligned_char16** text) {
  const char32_t unit = *(*text)++;  // NOLINT(clang-analyzer-core.uninitialized.Assign): measuring set the bound
  // The next unit is looked at only after a high surrogate, and consumed only if it completes the
  // pair.
  if (!is_high_surrogate(unit) || !is_low_surrogate(**text)) return is_surrogate(unit) ? replacement_character : unit;
  const char32_t low = *(*text)++;
  return first_paired_code_point + ((unit & surrogate_mask) << surrogate_bits | (low & surrogate_mask));
}

// Reads no unit that the budget has no room for, so a text that fills it exactly needs no terminator.
int64_t measure_utf16(const unaligned_char16* text, int64_t budget) {
  int64_t total = 0;
  while (total < budget && *text != 0) {
    // A high surrogate needs room for a whole pair, as its partner has not been read yet. If it
    // proves unpaired, the total grows by less.
    const int needed = is_high_surrogate(*text) ? longest_utf8_sequence : utf8_length(*text);
    if (total + needed > budget) break;
    total += utf8_length(take_utf16_character(&text));
  }
  return total;
}

void put_utf16(output* out, const directive& field, const unaligned_char16* text, int64_t budget) {
  const int64_t length = measure_utf16(text, budget);
  fill_before(out, field, length);
  // This ends even when the buffer is full, as pos also counts bytes that were not stored. It
  // relies on put_utf8 adding just what measure_utf16 counted.
  for (const size_t end = out->pos + length; out->pos < end;) put_utf8(out, take_utf16_character(&text));
  fill_after(out, field, length);
}

void put_character(output* out, const directive& field, int value) {
  if (field.length == length_modifier::l) {
    // The NUL is what take_utf16_character finds behind a lone high surrogate.
    const char16_t text[] = {static_cast<char16_t>(value), 0};
    put_utf16(out, field, text, INT32_MAX);
  } else {
    const auto byte = static_cast<char>(value);
    put_bytes(out, field, &byte, 1);
  }
}

void put_string(output* out, const directive& field, const void* text) {
  const int64_t budget = field.precision < 0 ? INT32_MAX : field.precision;
  if (!text) {
    constexpr int64_t null_length = sizeof("(null)") - 1;
    // Shown whole or not at all: %.3s of null prints no text.
    put_bytes(out, field, "(null)", budget < null_length ? 0 : null_length);
  } else if (field.length == length_modifier::l) {
    put_utf16(out, field, static_cast<const unaligned_char16*>(text), budget);
  } else {
    const auto* bytes = static_cast<const char*>(text);
    // Reads no further than the precision, so a text that long needs no terminator.
    put_bytes(out, field, bytes, static_cast<int64_t>(strnlen(bytes, budget)));
  }
}

// False for a conversion that the formatter does not know.
bool put_argument(output* out, const directive& field, va_list* arguments) {
  switch (field.conversion) {
    case 'c': put_character(out, field, va_arg(*arguments, int)); break;
    case 's': put_string(out, field, va_arg(*arguments, const void*)); break;
    case 'd':
    case 'i': put_signed(out, field, take_signed(field.length, arguments)); break;
    case 'o':
    case 'u': put_number(out, field, "", take_unsigned(field.length, arguments)); break;
    case 'x':
    case 'X': put_hexadecimal(out, field, take_unsigned(field.length, arguments)); break;
    case 'p': put_hexadecimal(out, field, address_of(va_arg(*arguments, const void*))); break;
    default: return false;
  }
  return true;
}

}  // namespace

int read_width_or_precision(const char** cursor, va_list* arguments) {
  if (take(cursor, '*')) return va_arg(*arguments, int);
  uint32_t value = 0;
  // Without digits the result is 0. Unsigned arithmetic lets an overlong number wrap.
  for (; is_digit(**cursor); ++*cursor) value = value * 10 + (**cursor - '0');
  return static_cast<int>(value);
}

int vsnprintf(char* buf, size_t size, const char* fmt, va_list arguments) {
  va_list remaining;  // a parameter of this type has no portable address
  va_copy(remaining, arguments);

  output out{buf, size, 0};
  for (; *fmt != '\0'; ++fmt) {
    // In %% the first sign is taken and the second is printed as plain text.
    if (!take(&fmt, '%') || *fmt == '%') {
      out.put(*fmt);
      continue;
    }
    directive field{};
    read_directive(&fmt, &remaining, &field);
    // Behind an unknown conversion the arguments can no longer be matched, so the rest is dropped.
    // This also stops a format that ends in a lone % before ++fmt can pass the terminator.
    if (!put_argument(&out, field, &remaining)) break;
  }
  va_end(remaining);

  // With a size of 0 nothing is written at all, so buf may then be null.
  if (size != 0) buf[min(out.pos, size - 1)] = '\0';
  // The full length, so a result of size or more means that the text was cut.
  return static_cast<int>(out.pos);
}

int snprintf(char* buf, size_t size, const char* fmt, ...) {
  va_list arguments;
  va_start(arguments, fmt);
  const int length = vsnprintf(buf, size, fmt, arguments);
  va_end(arguments);
  return length;
}

}  // namespace velto
