#include "handoff/smbios.h"

#include "firmware/strings.h"
#include "firmware/system_table.h"

namespace velto {

const EFI_SMBIOS_TABLE_HEADER* efi_find_smbios_record(uint8_t type) {
  EFI_SMBIOS_PROTOCOL* smbios = nullptr;
  if (efi_locate_protocol(&smbios) != EFI_SUCCESS) return nullptr;

  uint16_t handle = SMBIOS_HANDLE_PI_RESERVED;
  EFI_SMBIOS_TABLE_HEADER* record = nullptr;
  return smbios->GetNext(smbios, &handle, &type, &record, nullptr) == EFI_SUCCESS ? record : nullptr;
}

const char* lookup_smbios_string(const EFI_SMBIOS_TABLE_HEADER* record, const uint8_t* string_number) {
  if (!record) return nullptr;

  const char* string = reinterpret_cast<const char*>(record) + record->Length;
  for (unsigned number = 1; number < *string_number; ++number) {
    if (*string == '\0') return nullptr;
    string += strlen(string) + 1;
  }
  return string;
}

}  // namespace velto
