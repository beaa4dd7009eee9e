// The device tree that the kernel receives.
#pragma once

#include "handoff/tree_source.h"
#include "kernel_records.h"

namespace velto {

constexpr int device_tree_buffer_size = 0x200000;

// Builds the packed tree in a buffer of that size: the source without its memory reservations, and /chosen filled in.
// The memory-map properties are placeholders of their final lengths.
EFI_STATUS efi_build_device_tree(const source_tree& source, const char* command_line, void* tree);

// Overwrites the placeholders in place, so it is safe between taking the exit map and the exit.
EFI_STATUS set_chosen_memory_map(void* tree, const memory_map_snapshot& map);

}  // namespace velto
