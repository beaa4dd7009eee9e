#pragma once

#include <stdint.h>

namespace velto {

// Makes code that ordinary stores have just written visible to instruction fetch.
void sync_code_for_execution(uint64_t code_base, uint64_t code_size);

}  // namespace velto
