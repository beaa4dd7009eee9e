#pragma once

#include "fake/devices.h"
#include "fake/measurement.h"
#include "fake/storage.h"

namespace velto::fake {

// A machine with everything that the loader can use, and load options that use all of it.
struct equipped_machine : machine {
  enum variant {
    tpm_and_files,      // fresh memory is executable, and the graphics mode is chosen automatically
    guest_and_provider  // it is not, and the modes are listed
  };
  explicit equipped_machine(variant kind);

  // What is wrong after a boot that ended with this status; empty when the loader kept all its promises.
  std::vector<std::string> faults_after(EFI_STATUS status) const;

  std::u16string options;
  std::string firmware_tree;
  std::string final_event_table;
  volume& own_volume = add_own_volume();
  path_converter& converter = add<path_converter>();
  std::map<uint32_t, log_location>* event_logs;
  initrd_provider* provider = nullptr;
};

}  // namespace velto::fake
