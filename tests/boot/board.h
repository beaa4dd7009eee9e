// The emulated board, for programs that cannot rely on the firmware's console.
#pragma once

#include <stdint.h>

namespace velto {

[[gnu::format(printf, 1, 2)]] void print(const char* format, ...);

[[noreturn]] void power_off();

// The stopwatch lives in a register that firmware and loader leave alone, so one program can start it for another.
void start_stopwatch();
uint64_t stopwatch_nanoseconds();

}  // namespace velto
