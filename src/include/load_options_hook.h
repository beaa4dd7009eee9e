#pragma once

#include <stdint.h>

namespace velto {

// Where a port may redirect the load options before they are searched for file names. This one takes them as they are.
inline void tweak_load_options(const void** /*options*/, uint32_t* /*size*/) {}

}  // namespace velto
