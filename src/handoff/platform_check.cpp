#include "handoff/platform_check.h"

#include "firmware/log.h"
#include "firmware/strings.h"
#include "firmware/system_table.h"
#include "handoff/smbios.h"
#include "option_flags.h"

namespace velto {
namespace {

constexpr uint32_t soc_id_mask = 0xffff000f;
constexpr uint32_t soc_ids_needing_virtual_map[] = {0x0a160001, 0x0a160002};

bool needs_virtual_map(const SMBIOS_TABLE_TYPE4& processor) {
  for (const uint32_t id : soc_ids_needing_virtual_map) {
    if ((processor.ProcessorId[0] & soc_id_mask) == id) return true;
  }
  const char* version = lookup_smbios_string(&processor.Hdr, &processor.ProcessorVersion);
  return version && (after_prefix(version, "Ampere(TM) Altra(TM) Processor") || after_prefix(version, "eMAG"));
}

}  // namespace

EFI_STATUS efi_check_vamap_quirk() {
  const EFI_SMBIOS_TABLE_HEADER* record = efi_find_smbios_record(EFI_SMBIOS_TYPE_PROCESSOR_INFORMATION);
  if (record && needs_virtual_map(*reinterpret_cast<const SMBIOS_TABLE_TYPE4*>(record))) {
    efi_log_printf(LOG_WARNING "Working around broken SetVirtualAddressMap()\n");
  } else {
    virtual_map_off = 1;
  }
  return EFI_SUCCESS;
}

void efi_check_runtime_properties() {
  const auto* properties =
      static_cast<const EFI_RT_PROPERTIES_TABLE*>(efi_lookup_config_table(EFI_RT_PROPERTIES_TABLE_GUID));
  if (properties && (properties->RuntimeServicesSupported & EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP) == 0) {
    virtual_map_off = 1;
  }
}

}  // namespace velto
