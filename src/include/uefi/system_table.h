// The system table and what hangs from it. Here and in the protocols, a service that nothing calls is a bare pointer.
#pragma once

#include "uefi/types.h"

namespace velto {

struct EFI_TABLE_HEADER {
  uint64_t Signature;
  uint32_t Revision;
  uint32_t HeaderSize;
  uint32_t CRC32;
  uint32_t Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);

struct EFI_INPUT_KEY {
  uint16_t ScanCode;
  char16_t UnicodeChar;
};
static_assert(sizeof(EFI_INPUT_KEY) == 4);

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
  void* Reset;
  EFI_STATUS (*ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key);
  EFI_EVENT WaitForKey;
};
static_assert(offsetof(EFI_SIMPLE_TEXT_INPUT_PROTOCOL, WaitForKey) == 16);

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  void* Reset;
  EFI_STATUS (*OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const char16_t* text);
};
static_assert(offsetof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, OutputString) == 8);

constexpr uint32_t EVT_TIMER = 0x80000000;
enum EFI_TIMER_DELAY : uint32_t { TimerRelative = 2 };
enum EFI_LOCATE_SEARCH_TYPE : uint32_t { ByProtocol = 2 };

struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER Hdr;
  void* RaiseTPL;
  void* RestoreTPL;
  EFI_STATUS (*AllocatePages)(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, uint64_t pages, uint64_t* address);
  EFI_STATUS (*FreePages)(uint64_t address, uint64_t pages);
  EFI_STATUS (*GetMemoryMap)(uint64_t* size, void* map, uint64_t* key, uint64_t* descriptor_size, uint32_t* version);
  EFI_STATUS (*AllocatePool)(EFI_MEMORY_TYPE type, uint64_t size, void** block);
  EFI_STATUS (*FreePool)(void* block);
  EFI_STATUS (*CreateEvent)(uint32_t type, uint64_t notify_level, void* notify, void* context, EFI_EVENT* event);
  EFI_STATUS (*SetTimer)(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t ticks);
  EFI_STATUS (*WaitForEvent)(uint64_t count, EFI_EVENT* events, uint64_t* index);
  void* SignalEvent;
  EFI_STATUS (*CloseEvent)(EFI_EVENT event);
  void* CheckEvent;
  void* InstallProtocolInterface;
  void* ReinstallProtocolInterface;
  void* UninstallProtocolInterface;
  EFI_STATUS (*HandleProtocol)(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface);
  void* Reserved;
  void* RegisterProtocolNotify;
  void* LocateHandle;
  EFI_STATUS (*LocateDevicePath)(const EFI_GUID* protocol, const EFI_DEVICE_PATH_PROTOCOL** path, EFI_HANDLE* device);
  EFI_STATUS (*InstallConfigurationTable)(const EFI_GUID* guid, void* table);
  EFI_STATUS(*LoadImage)
  (bool policy, EFI_HANDLE parent, const void* path, void* data, uint64_t size, EFI_HANDLE* image);
  EFI_STATUS (*StartImage)(EFI_HANDLE image, uint64_t* exit_data_size, char16_t** exit_data);
  void* Exit;
  void* UnloadImage;
  EFI_STATUS (*ExitBootServices)(EFI_HANDLE image, uint64_t map_key);
  void* GetNextMonotonicCount;
  EFI_STATUS (*Stall)(uint64_t microseconds);
  void* SetWatchdogTimer;
  void* ConnectController;
  EFI_STATUS (*DisconnectController)(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child);
  void* OpenProtocol;
  void* CloseProtocol;
  void* OpenProtocolInformation;
  void* ProtocolsPerHandle;
  EFI_STATUS (*LocateHandleBuffer)(EFI_LOCATE_SEARCH_TYPE, const EFI_GUID*, void* key, uint64_t* count, EFI_HANDLE**);
  EFI_STATUS (*LocateProtocol)(const EFI_GUID* protocol, void* registration, void** interface);
  void* InstallMultipleProtocolInterfaces;
  void* UninstallMultipleProtocolInterfaces;
  void* CalculateCrc32;
  void (*CopyMem)(void* destination, const void* source, uint64_t length);
  void (*SetMem)(void* buffer, uint64_t length, uint8_t value);
  void* CreateEventEx;
};
static_assert(sizeof(EFI_BOOT_SERVICES) == 376 && offsetof(EFI_BOOT_SERVICES, ExitBootServices) == 232);

constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 1;

struct EFI_RUNTIME_SERVICES {
  EFI_TABLE_HEADER Hdr;
  void* GetTime;
  void* SetTime;
  void* GetWakeupTime;
  void* SetWakeupTime;
  EFI_STATUS (*SetVirtualAddressMap)(uint64_t size, uint64_t descriptor_size, uint32_t version, void* map);
  void* ConvertPointer;
  EFI_STATUS (*GetVariable)(const char16_t* name, const EFI_GUID*, uint32_t* attributes, uint64_t* size, void* data);
  void* GetNextVariableName;
  EFI_STATUS (*SetVariable)(const char16_t* name, const EFI_GUID*, uint32_t attributes, uint64_t size, void* data);
};
static_assert(offsetof(EFI_RUNTIME_SERVICES, SetVariable) == 88);

struct EFI_CONFIGURATION_TABLE {
  EFI_GUID VendorGuid;
  void* VendorTable;
};
static_assert(sizeof(EFI_CONFIGURATION_TABLE) == 24);

struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER Hdr;
  const char16_t* FirmwareVendor;
  uint32_t FirmwareRevision;
  EFI_HANDLE ConsoleInHandle;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* ConIn;
  EFI_HANDLE ConsoleOutHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut;
  EFI_HANDLE StandardErrorHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* StdErr;
  EFI_RUNTIME_SERVICES* RuntimeServices;
  EFI_BOOT_SERVICES* BootServices;
  uint64_t NumberOfTableEntries;
  EFI_CONFIGURATION_TABLE* ConfigurationTable;
};
static_assert(sizeof(EFI_SYSTEM_TABLE) == 120 && offsetof(EFI_SYSTEM_TABLE, BootServices) == 96);

constexpr uint32_t EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP = 0x80;

struct EFI_RT_PROPERTIES_TABLE {
  uint16_t Version;
  uint16_t Length;
  uint32_t RuntimeServicesSupported;
};
static_assert(sizeof(EFI_RT_PROPERTIES_TABLE) == 8);

}  // namespace velto
