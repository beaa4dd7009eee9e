#include "firmware/processor.h"

namespace velto {

uint64_t read_cache_type_register() {
  uint64_t value = 0;
  asm volatile("mrs %0, ctr_el0" : "=r"(value));
  return value;
}

uint64_t read_cache_level_id_register() {
  uint64_t value = 0;
  asm volatile("mrs %0, clidr_el1" : "=r"(value));
  return value;
}

void clean_and_invalidate_data_line(uint64_t address) { asm volatile("dc civac, %0" : : "r"(address) : "memory"); }
void invalidate_instruction_caches() { asm volatile("ic ialluis" : : : "memory"); }
void system_data_barrier() { asm volatile("dsb sy" : : : "memory"); }
void inner_shareable_data_barrier() { asm volatile("dsb ish" : : : "memory"); }
void instruction_barrier() { asm volatile("isb" : : : "memory"); }

void call_without_return(uint64_t entry, uint64_t x0, uint64_t x1, uint64_t x2, uint64_t x3) {
  reinterpret_cast<void (*)(uint64_t, uint64_t, uint64_t, uint64_t)>(entry)(x0, x1, x2, x3);
  asm volatile("udf #0");
  __builtin_unreachable();
}

}  // namespace velto
