// Levelled messages on the console.
#pragma once

#include <stdint.h>

// A format that opens with the byte 0x01 and a digit has that digit as its level.
#define LOG_LEVEL(digit) "\001" #digit
#define LOG_ERROR LOG_LEVEL(3) "ERROR: "
#define LOG_WARNING LOG_LEVEL(4) "WARNING: "
#define LOG_INFO LOG_LEVEL(6)

namespace velto {

// A message shows when its level is below the threshold.
constexpr int32_t log_threshold_quiet = 3;
constexpr int32_t log_threshold_default = 5;
constexpr int32_t log_threshold_debug = 10;
extern int32_t console_log_threshold;

// Text without a level always shows. Returns the length printed, 0 when suppressed, -1 when cut to 255 bytes.
[[gnu::format(printf, 1, 2)]] int32_t efi_log_printf(const char* format, ...);

}  // namespace velto
