// The fake machine's optional services: random numbers, memory attributes, SMBIOS.
#pragma once

#include "fake/machine.h"

namespace velto::fake {

// It delivers nothing but `byte`.
struct rng : EFI_RNG_PROTOCOL {
  explicit rng(char value = 'R');
  char byte;
  std::vector<bool> asked_for_raw;
};

// Where fresh memory is not executable, it also forbids pages that are both writable and executable.
struct memory_attributes : EFI_MEMORY_ATTRIBUTE_PROTOCOL {
  memory_attributes();
};

// It holds one processor record.
struct smbios : EFI_SMBIOS_PROTOCOL {
  smbios(uint32_t processor_id, uint8_t version_number, const std::vector<std::string>& strings);
  std::string record;
};

inline void add_processor_needing_virtual_map() { current().add<smbios>(0, 1, std::vector<std::string>{"eMAG"}); }

}  // namespace velto::fake
