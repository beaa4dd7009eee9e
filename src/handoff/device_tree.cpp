#include "handoff/device_tree.h"

#include <libfdt.h>

#include "firmware/log.h"
#include "firmware/numbers.h"
#include "firmware/random.h"
#include "firmware/strings.h"
#include "firmware/system_table.h"
#include "option_flags.h"

namespace velto {
namespace {

constexpr int root_node = 0;

// What libfdt relies on but its header check leaves out. Given a reservation list without an end, fdt_open_into would
// take the error number from counting it for a length to copy.
bool has_sound_blocks(const void* tree) {
  return fdt_off_mem_rsvmap(tree) % sizeof(fdt64_t) == 0 && fdt_off_dt_struct(tree) % sizeof(fdt32_t) == 0 &&
         fdt_num_mem_rsv(tree) >= 0;
}

bool copy_tree(const source_tree& source, void* tree) {
  if (fdt_check_header(source.blob) != 0) {
    efi_log_printf(LOG_ERROR "Device Tree header not valid!\n");
    return false;
  }
  if (source.size != 0 && source.size < read_total_size(source.blob)) {
    efi_log_printf(LOG_ERROR "Truncated device tree! foo!\n");
    return false;
  }
  return has_sound_blocks(source.blob) && fdt_open_into(source.blob, tree, device_tree_buffer_size) == 0;
}

bool create_empty_tree(void* tree) {
  if (fdt_create_empty_tree(tree, device_tree_buffer_size) != 0) return false;
  const int root = fdt_path_offset(tree, "/");
  fdt_setprop_u32(tree, root, "#address-cells", 2);
  fdt_setprop_u32(tree, root, "#size-cells", 2);
  return true;
}

// The kernel learns what is reserved from the UEFI memory map alone.
void delete_memory_reservations(void* tree) {
  for (int index = fdt_num_mem_rsv(tree) - 1; index >= 0; --index) fdt_del_mem_rsv(tree, index);
}

bool set_bootargs(void* tree, int chosen, const char* command_line) {
  if (!command_line || *command_line == '\0') return true;
  return fdt_setprop(tree, chosen, chosen_bootargs, command_line, static_cast<int>(strlen(command_line) + 1)) == 0;
}

bool set_firmware_properties(void* tree, int chosen) {
  return fdt_setprop_u64(tree, chosen, chosen_system_table, address_of(firmware_system_table)) == 0 &&
         fdt_setprop_u64(tree, chosen, chosen_mmap_start, UINT64_MAX) == 0 &&
         fdt_setprop_u32(tree, chosen, chosen_mmap_size, UINT32_MAX) == 0 &&
         fdt_setprop_u32(tree, chosen, chosen_mmap_desc_size, UINT32_MAX) == 0 &&
         fdt_setprop_u32(tree, chosen, chosen_mmap_desc_ver, UINT32_MAX) == 0;
}

bool set_kaslr_seed(void* tree, int chosen) {
  uint64_t seed = 0;
  if (kaslr_off || efi_get_random_bytes(sizeof(seed), &seed) != EFI_SUCCESS) return true;
  return fdt_setprop(tree, chosen, chosen_kaslr_seed, &seed, sizeof(seed)) == 0;
}

// Setting a node's own properties never moves the node, so one offset serves them all.
bool fill_chosen(void* tree, const char* command_line) {
  int chosen = fdt_subnode_offset(tree, root_node, "chosen");
  if (chosen < 0) chosen = fdt_add_subnode(tree, root_node, "chosen");
  return chosen >= 0 && set_bootargs(tree, chosen, command_line) && set_firmware_properties(tree, chosen) &&
         set_kaslr_seed(tree, chosen);
}

}  // namespace

EFI_STATUS efi_build_device_tree(const source_tree& source, const char* command_line, void* tree) {
  if (!(source.blob ? copy_tree(source, tree) : create_empty_tree(tree))) return EFI_LOAD_ERROR;
  delete_memory_reservations(tree);
  if (!fill_chosen(tree, command_line)) return EFI_LOAD_ERROR;
  fdt_pack(tree);
  return EFI_SUCCESS;
}

EFI_STATUS set_chosen_memory_map(void* tree, const memory_map_snapshot& map) {
  const int chosen = fdt_path_offset(tree, "/chosen");
  const bool written =
      chosen >= 0 && fdt_setprop_inplace_u64(tree, chosen, chosen_mmap_start, address_of(map.descriptors)) == 0 &&
      fdt_setprop_inplace_u32(tree, chosen, chosen_mmap_size, static_cast<uint32_t>(map.memory_map_size)) == 0 &&
      fdt_setprop_inplace_u32(tree, chosen, chosen_mmap_desc_size, static_cast<uint32_t>(map.descriptor_size)) == 0 &&
      fdt_setprop_inplace_u32(tree, chosen, chosen_mmap_desc_ver, map.descriptor_version) == 0;
  return written ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

}  // namespace velto
