// The bounded formatter. It knows the conversions c, d, i, o, p, s, u, x and X and the lengths hh, h, l and ll; any
// other directive ends the output. %ls and %lc turn UTF-16 into UTF-8, the precision counting bytes of whole
// characters. It calls no firmware service.
#pragma once

#include <stdarg.h>
#include <stddef.h>

namespace velto {

// Both return the length of the complete output, which is `size` or more when it was cut. Unless `size` is 0 the
// stored text is terminated.
int vsnprintf(char* buf, size_t size, const char* fmt, va_list arguments);
int snprintf(char* buf, size_t size, const char* fmt, ...);

// Passes UTF-16 text to a %ls that the compiler checks, since it expects wchar_t there.
inline const wchar_t* as_ls(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Consumes a run of digits, or a '*' and its argument. Anything else gives 0 and stays unread.
int read_width_or_precision(const char** cursor, va_list* arguments);

}  // namespace velto
