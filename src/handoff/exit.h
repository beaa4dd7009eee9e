// Leaving boot services.
#pragma once

#include "kernel_records.h"

namespace velto {

// Runs on the exit map before each attempt to leave, and may neither allocate nor free. A failure stops the exit.
using exit_callback = EFI_STATUS (*)(memory_map_snapshot* map, void* context);

// Takes and publishes the exit map, and leaves, with one more attempt if the map has gone stale. Once an attempt has
// been made the map stays published, whatever the result.
EFI_STATUS efi_leave_boot_services(EFI_HANDLE image_handle, void* context, exit_callback callback);

struct exit_context {
  memory_map_snapshot* memory_map;
  uint8_t* virtual_map_buffer;  // null with virtual_map_off
  int32_t virtual_map_count;
  void* device_tree;
  uint64_t virtual_map_capacity;  // in bytes
};

// The exit_callback, on an exit_context: fills the virtual map and points the device tree at the exit map.
EFI_STATUS update_chosen_memory_map(memory_map_snapshot* map, void* context);

}  // namespace velto
