#include "firmware/system_table.h"

#include "firmware/strings.h"

namespace velto {

EFI_SYSTEM_TABLE* firmware_system_table;

void* efi_lookup_config_table(EFI_GUID guid) {
  const auto count = static_cast<int32_t>(firmware_system_table->NumberOfTableEntries);
  for (int32_t i = 0; i < count; ++i) {
    const EFI_CONFIGURATION_TABLE& entry = firmware_system_table->ConfigurationTable[i];
    if (memcmp(&entry.VendorGuid, &guid, sizeof(guid)) == 0) return entry.VendorTable;
  }
  return nullptr;
}

}  // namespace velto
