// The jump into the kernel.
#pragma once

#include "firmware/processor.h"

namespace velto {

constexpr uint64_t get_kernel_entry_offset() { return 0; }

[[noreturn]] inline void jump_to_kernel(uint64_t image_base, uint64_t device_tree) {
  call_without_return(image_base + get_kernel_entry_offset(), device_tree, 0, 0, 0);
}

}  // namespace velto
