/*
 * Sets up a machine on which a boot uses many of the loader's features at once, and afterwards
 * lists what the loader left wrong. The constructor adds devices, tables, variables and files,
 * then completes the load options for the chosen variant and hands them over last. After the boot,
 * faults_after combines the general checks with checks of the tables that are still published.
 */
#include "fake/equipped_machine.h"

#include "fake/kernel.h"
#include "fake/platform.h"
#include "kernel_records.h"

namespace velto::fake {
namespace {

// The table is published by address, not copied, so the string must stay alive and unchanged in
// size during the boot.
template <typename Device>
auto* add_measurement(const EFI_GUID& final_events_guid, std::string* final_event_table) {
  auto& device = current().add<Device>();
  device.set_log(2, spec_id_event(), event("firmware"));
  current().publish(final_events_guid, final_event_table->data());
  return &device.logs;
}

}  // namespace

equipped_machine::equipped_machine(variant kind)
    : options(u"efi=debug,disable_early_pci_dma initrd=initrd dtb=Disk()/tree video=efifb:"),
      firmware_tree(sample_tree("board")),
      final_event_table(final_events(1, event("late"))) {
  add<rng>();
  add<memory_attributes>();
  add_processor_needing_virtual_map();
  add<display>(std::vector{mode(640, 480), mode(800, 600)});
  add<pci_function>(0, 0x0604, 7);
  add<pci_function>(1, 0x0200, 7);
  publish(EFI_DTB_TABLE_GUID, firmware_tree.data());
  publish(VELTO_SEED_TABLE_GUID, ram.give_pool(pack(4U, 0x5eed5eedU), EfiACPIReclaimMemory));
  variables[variable_key(u"RandomSeed", VELTO_SEED_TABLE_GUID)] = {"stored"};
  variables[variable_key(u"SecureBoot", EFI_GLOBAL_VARIABLE)] = {"\1"};
  variables[variable_key(u"MokSBStateRT", MOK_STATE_VENDOR_GUID)] = {"\1"};

  // The converter turns the text path into the disk's nodes followed by a file node.
  // LocateDevicePath can then match the disk as a prefix and leave the file node, which names
  // "tree".
  const std::string disk = path_node(1, 1, "disk");
  add_volume_at(disk).files[u"tree"] = {sample_tree("file")};
  converter.paths[u"Disk()/tree"] = disk + path_node(4, 4, bytes_of(u"tree"));
  own_volume.files = {{u"initrd", {pattern(0x9000)}}, {u"more", {pattern(0x8000)}}};

  // The common options end in "video=efifb:", so what is appended first must be its value: here
  // the result is "video=efifb:auto initrd=more".
  if (kind == tpm_and_files) {
    event_logs = add_measurement<tpm>(EFI_TCG2_FINAL_EVENTS_TABLE_GUID, &final_event_table);
    options += u"auto initrd=more";
  } else {
    event_logs = add_measurement<confidential_guest>(EFI_CC_FINAL_EVENTS_TABLE_GUID, &final_event_table);
    provider = &add_initrd_provider(pattern(0x9000));
    ram.fresh_attributes = EFI_MEMORY_XP;
    pressed_key = ' ';
    options += u"list";
  }
  set_options(options);
}

std::vector<std::string> equipped_machine::faults_after(EFI_STATUS status) const {
  // The fake itself sees to freed tables, to pages released read-only and to calls after the exit.
  std::vector<std::string> faults = status == EFI_SUCCESS ? handoff_faults() : leaks();
  faults.insert(faults.end(), violations.begin(), violations.end());

  const auto* initrd = static_cast<const initrd_record*>(table(VELTO_EFI_INITRD_MEDIA_GUID));
  if (initrd && initrd->initrd_size != 0 && !ram.is_allocated(initrd->initrd_base, initrd->initrd_size)) {
    faults.emplace_back("the published initrd is not allocated");
  }
  const auto* screen = static_cast<const display_info_record*>(table(VELTO_DISPLAY_INFO_TABLE_GUID));
  // After a failed boot, a record that is still published is stale. After a successful one it must
  // have been filled in, which sets at least one capability flag.
  if (screen && (status != EFI_SUCCESS || screen->capability_flags == 0)) faults.emplace_back("a stale display record");
  if (table(VELTO_EXIT_MEMMAP_TABLE_GUID) && count_of("ExitBootServices") == 0) {
    faults.emplace_back("an early exit map");
  }
  return faults;
}

}  // namespace velto::fake
