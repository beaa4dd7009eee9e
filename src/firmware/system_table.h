// The one road to the firmware.
#pragma once

#include "uefi/system_table.h"

namespace velto {

// Stored by the entry point before anything else runs. Its BootServices member is null once they have ended.
extern EFI_SYSTEM_TABLE* firmware_system_table;

inline EFI_BOOT_SERVICES* boot_services() { return firmware_system_table->BootServices; }
inline EFI_RUNTIME_SERVICES* runtime_services() { return firmware_system_table->RuntimeServices; }

// The first table published under the GUID, or null.
void* efi_lookup_config_table(EFI_GUID guid);

inline EFI_STATUS efi_install_table(const EFI_GUID& guid, void* table) {
  return boot_services()->InstallConfigurationTable(&guid, table);
}

// Best effort: there is nothing left to do about a refusal.
inline void efi_withdraw_table(const EFI_GUID& guid) { (void)efi_install_table(guid, nullptr); }

// A firmware that reports success but gives no interface does not have the protocol.
template <typename Protocol>
EFI_STATUS efi_locate_protocol(Protocol** protocol) {
  const EFI_STATUS status =
      boot_services()->LocateProtocol(&Protocol::guid, nullptr, reinterpret_cast<void**>(protocol));
  return status == EFI_SUCCESS && !*protocol ? EFI_NOT_FOUND : status;
}

template <typename Protocol>
EFI_STATUS efi_handle_protocol(EFI_HANDLE handle, Protocol** protocol) {
  return boot_services()->HandleProtocol(handle, &Protocol::guid, reinterpret_cast<void**>(protocol));
}

// Finds the protocol on the device that the path begins with, and advances the path past that device.
template <typename Protocol>
EFI_STATUS efi_locate_protocol_on_path(const EFI_DEVICE_PATH_PROTOCOL** path, Protocol** protocol) {
  EFI_HANDLE device = nullptr;
  const EFI_STATUS status = boot_services()->LocateDevicePath(&Protocol::guid, path, &device);
  return status == EFI_SUCCESS ? efi_handle_protocol(device, protocol) : status;
}

}  // namespace velto
