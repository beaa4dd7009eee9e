// The few instructions that C++ cannot say. Host tests link a recording version.
#pragma once

#include <stdint.h>

namespace velto {

uint64_t read_cache_type_register();      // CTR_EL0
uint64_t read_cache_level_id_register();  // CLIDR_EL1

void clean_and_invalidate_data_line(uint64_t address);  // DC CIVAC
void invalidate_instruction_caches();                   // IC IALLUIS
void system_data_barrier();                             // DSB SY
void inner_shareable_data_barrier();                    // DSB ISH
void instruction_barrier();                             // ISB

// Calls the code at `entry`, and traps if it comes back.
[[noreturn]] void call_without_return(uint64_t entry, uint64_t x0, uint64_t x1, uint64_t x2, uint64_t x3);

}  // namespace velto
