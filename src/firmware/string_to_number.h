#pragma once

#include <stdint.h>

namespace velto {

// As a base: hexadecimal after "0x", octal after "0", else decimal.
constexpr unsigned detect_base = 0;

// Reads digits and nothing else: no blanks, no sign. The value wraps. `end`, when given, receives where it stopped.
uint64_t string_to_u64(const char* text, const char** end, unsigned base);

// The same behind an optional minus sign.
int64_t string_to_i64(const char* text, const char** end, unsigned base);

}  // namespace velto
