#include "firmware/log.h"

#include "firmware/console.h"
#include "firmware/format.h"

namespace velto {
namespace {

constexpr char level_mark = '\001';
constexpr char continued_line = 'c';  // in the digit's place: no level
constexpr int32_t no_level = -1;

int32_t take_level(const char** format) {
  if ((*format)[0] != level_mark) return no_level;
  const char level = (*format)[1];
  const bool levelled = level >= '0' && level <= '7';
  if (levelled || level == continued_line) *format += 2;
  return levelled ? level - '0' : no_level;
}

}  // namespace

int32_t console_log_threshold = log_threshold_default;

int32_t efi_log_printf(const char* format, ...) {
  const int32_t level = take_level(&format);
  if (level >= console_log_threshold) return 0;

  char message[256] = {};
  if (level != no_level) efi_console_write_utf8("EFI stub: ");

  va_list arguments;
  va_start(arguments, format);
  const int length = vsnprintf(message, sizeof(message), format, arguments);
  va_end(arguments);

  efi_console_write_utf8(message);
  if (static_cast<uint32_t>(length) < sizeof(message)) return length;
  efi_console_write_utf8("[Message truncated]\n");
  return -1;
}

}  // namespace velto
