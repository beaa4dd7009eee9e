#include "handoff/exit.h"

#include "firmware/memory_map.h"
#include "firmware/pool.h"
#include "handoff/device_tree.h"
#include "handoff/pci_dma.h"
#include "handoff/virtual_map.h"
#include "option_flags.h"

namespace velto {

EFI_STATUS efi_leave_boot_services(EFI_HANDLE image_handle, void* context, exit_callback callback) {
  if (pci_dma_stop_at_exit == 1) efi_quiesce_pci_dma();

  // The map key goes stale on any allocation, so nothing may allocate between here and ExitBootServices.
  pool_block<memory_map_snapshot> owner;
  EFI_STATUS status = efi_fetch_memory_map(owner.receive(), install_table);
  if (status != EFI_SUCCESS) return status;
  status = callback(owner.get(), context);
  if (status != EFI_SUCCESS) {
    efi_withdraw_table(VELTO_EXIT_MEMMAP_TABLE_GUID);
    return status;
  }

  memory_map_snapshot* map = owner.release();
  status = boot_services()->ExitBootServices(image_handle, map->map_key);
  if (status != EFI_INVALID_PARAMETER) return status;

  // A firmware event changed the map. The firmware may be half shut down by now, so the same block must do.
  status = efi_refill_memory_map(map);
  if (status != EFI_SUCCESS) return status;
  status = callback(map, context);
  if (status != EFI_SUCCESS) return status;
  return boot_services()->ExitBootServices(image_handle, map->map_key);
}

EFI_STATUS update_chosen_memory_map(memory_map_snapshot* map, void* context) {
  auto* state = static_cast<exit_context*>(context);
  state->memory_map = map;
  if (virtual_map_size_for(map) > state->virtual_map_capacity) return EFI_LOAD_ERROR;
  fill_virtual_map(map->descriptors, map->memory_map_size, map->descriptor_size, state->virtual_map_buffer,
                   &state->virtual_map_count);
  return set_chosen_memory_map(state->device_tree, *map);
}

}  // namespace velto
