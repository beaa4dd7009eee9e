// Copy and fill: by the firmware's tuned routines while boot services last, byte by byte afterwards.
#pragma once

#include <stddef.h>

namespace velto {

void* memmove(void* destination, const void* source, size_t length);

// Fit for wiping secrets: the compiler cannot see through the firmware call, so it cannot drop it.
void* memset(void* destination, int value, size_t length);

}  // namespace velto
