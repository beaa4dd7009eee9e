// The protocols that describe the running image and the machine under it.
#pragma once

#include "uefi/guids.h"
#include "uefi/system_table.h"

namespace velto {

struct EFI_LOADED_IMAGE_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;

  uint32_t Revision;
  EFI_HANDLE ParentHandle;
  EFI_SYSTEM_TABLE* SystemTable;
  EFI_HANDLE DeviceHandle;
  EFI_DEVICE_PATH_PROTOCOL* FilePath;
  void* Reserved;
  uint32_t LoadOptionsSize;
  const void* LoadOptions;
  void* ImageBase;
};
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, LoadOptions) == 56);

struct EFI_RNG_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_RNG_PROTOCOL_GUID;

  void* GetInfo;
  EFI_STATUS (*GetRNG)(EFI_RNG_PROTOCOL* self, const EFI_GUID* algorithm, uint64_t size, void* buffer);
};
static_assert(sizeof(EFI_RNG_PROTOCOL) == 16);

struct EFI_MEMORY_ATTRIBUTE_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_MEMORY_ATTRIBUTE_PROTOCOL_GUID;

  EFI_STATUS (*GetMemoryAttributes)(EFI_MEMORY_ATTRIBUTE_PROTOCOL* self, uint64_t base, uint64_t size, uint64_t* bits);
  EFI_STATUS (*SetMemoryAttributes)(EFI_MEMORY_ATTRIBUTE_PROTOCOL* self, uint64_t base, uint64_t size, uint64_t bits);
  EFI_STATUS (*ClearMemoryAttributes)(EFI_MEMORY_ATTRIBUTE_PROTOCOL* self, uint64_t base, uint64_t size, uint64_t bits);
};
static_assert(sizeof(EFI_MEMORY_ATTRIBUTE_PROTOCOL) == 24);

constexpr uint16_t SMBIOS_HANDLE_PI_RESERVED = 0xfffe;
constexpr uint8_t EFI_SMBIOS_TYPE_PROCESSOR_INFORMATION = 4;

struct [[gnu::packed]] EFI_SMBIOS_TABLE_HEADER {
  uint8_t Type;
  uint8_t Length;
  uint16_t Handle;
};
static_assert(sizeof(EFI_SMBIOS_TABLE_HEADER) == 4);

// The start of a Processor Information record.
struct [[gnu::packed]] SMBIOS_TABLE_TYPE4 {
  EFI_SMBIOS_TABLE_HEADER Hdr;
  uint8_t Socket;
  uint8_t ProcessorType;
  uint8_t ProcessorFamily;
  uint8_t ProcessorManufacturer;
  uint32_t ProcessorId[2];
  uint8_t ProcessorVersion;
};
static_assert(offsetof(SMBIOS_TABLE_TYPE4, ProcessorId) == 8 && offsetof(SMBIOS_TABLE_TYPE4, ProcessorVersion) == 0x10);

struct EFI_SMBIOS_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_SMBIOS_PROTOCOL_GUID;

  void* Add;
  void* UpdateString;
  void* Remove;
  EFI_STATUS(*GetNext)
  (EFI_SMBIOS_PROTOCOL* self, uint16_t* handle, uint8_t* type, EFI_SMBIOS_TABLE_HEADER** record, EFI_HANDLE* producer);
};
static_assert(offsetof(EFI_SMBIOS_PROTOCOL, GetNext) == 24);

}  // namespace velto
