#include "board.h"

#include "firmware/format.h"
#include "firmware/numbers.h"

namespace velto {
namespace {

constexpr uint64_t uart_data = 0x09000000;
constexpr uint64_t uart_flags = 0x09000018;
constexpr uint32_t uart_transmit_full = 1 << 5;
constexpr uint64_t psci_system_off = 0x84000008;

void send(char byte) {
  while ((*pointer_to<volatile uint32_t>(uart_flags) & uart_transmit_full) != 0) continue;
  *pointer_to<volatile uint32_t>(uart_data) = static_cast<uint8_t>(byte);
}

}  // namespace

void print(const char* format, ...) {
  char line[2200];  // holds the longest command line
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof(line), format, arguments);
  va_end(arguments);

  for (const char* at = line; *at != '\0'; ++at) {
    if (*at == '\n') send('\r');
    send(*at);
  }
}

void power_off() {
  for (;;) asm volatile("mov x0, %0; hvc #0" : : "r"(psci_system_off) : "x0", "memory");
}

void start_stopwatch() { __builtin_arm_wsr64("tpidr_el0", __builtin_arm_rsr64("cntvct_el0")); }

uint64_t stopwatch_nanoseconds() {
  const uint64_t ticks = __builtin_arm_rsr64("cntvct_el0") - __builtin_arm_rsr64("tpidr_el0");
  return ticks * 1'000'000'000 / __builtin_arm_rsr64("cntfrq_el0");
}

}  // namespace velto
