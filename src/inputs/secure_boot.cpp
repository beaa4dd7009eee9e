#include "inputs/secure_boot.h"

#include "firmware/log.h"
#include "firmware/system_table.h"
#include "uefi/guids.h"

namespace velto {
namespace {

EFI_STATUS read_byte_variable(const char16_t* name, const EFI_GUID& vendor, uint32_t* attributes, uint8_t* value) {
  uint64_t size = sizeof(*value);
  return runtime_services()->GetVariable(name, &vendor, attributes, &size, value);
}

// Only a volatile variable comes from this boot's earlier stage; the running system could have stored any other.
bool owner_has_disabled_validation() {
  uint32_t attributes = 0;
  uint8_t state = 0;
  return read_byte_variable(u"MokSBStateRT", MOK_STATE_VENDOR_GUID, &attributes, &state) == EFI_SUCCESS &&
         (attributes & EFI_VARIABLE_NON_VOLATILE) == 0 && state == 1;
}

}  // namespace

secure_boot_state efi_query_secure_boot_state() {
  uint8_t secure_boot = 0;
  const EFI_STATUS status = read_byte_variable(u"SecureBoot", EFI_GLOBAL_VARIABLE, nullptr, &secure_boot);
  if (status == EFI_NOT_FOUND) return secure_boot_disabled;
  if (status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Could not determine UEFI Secure Boot status.\n");
    return secure_boot_undetermined;
  }

  uint8_t setup_mode = 0;
  (void)read_byte_variable(u"SetupMode", EFI_GLOBAL_VARIABLE, nullptr, &setup_mode);  // unreadable counts as 0
  if (secure_boot == 0 || setup_mode == 1 || owner_has_disabled_validation()) return secure_boot_disabled;

  efi_log_printf(LOG_INFO "UEFI Secure Boot is enabled.\n");
  return secure_boot_enabled;
}

}  // namespace velto
