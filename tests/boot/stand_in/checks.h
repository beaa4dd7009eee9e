// What the stand-in kernel's checks share. Its report is one "topic: facts" line for each thing that it was handed.
#pragma once

#include "board.h"
#include "kernel_records.h"

namespace velto {

// Reports a broken promise, which spoils the verdict. Returns the condition.
bool check(bool condition, const char* promise);

uint32_t crc32_of(const void* bytes, uint64_t size);

// Whether the exit map gives all these bytes the type.
bool lies_in(EFI_MEMORY_TYPE type, const void* bytes, uint64_t size);

// A configuration table, or null. It works whether or not the firmware has moved to virtual addresses.
void* find_table(const EFI_GUID& guid);

void check_initrd();
void check_event_log();
void check_seed();
void check_display();

}  // namespace velto
