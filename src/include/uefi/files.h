// The protocols that lead to a file's contents.
#pragma once

#include "uefi/guids.h"

namespace velto {

constexpr uint64_t EFI_FILE_MODE_READ = 1;

struct EFI_TIME {
  uint32_t opaque[4];
};

// FileName is open-ended in the standard; 255 units and a NUL hold any FAT name.
struct EFI_FILE_INFO {
  uint64_t Size;
  uint64_t FileSize;
  uint64_t PhysicalSize;
  EFI_TIME CreateTime;
  EFI_TIME LastAccessTime;
  EFI_TIME ModificationTime;
  uint64_t Attribute;
  char16_t FileName[256];
};
static_assert(sizeof(EFI_FILE_INFO) == 592 && offsetof(EFI_FILE_INFO, FileName) == 80);

struct EFI_FILE_PROTOCOL {
  uint64_t Revision;
  EFI_STATUS(*Open)
  (EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** file, const char16_t* name, uint64_t mode, uint64_t attributes);
  EFI_STATUS (*Close)(EFI_FILE_PROTOCOL* self);
  void* Delete;
  EFI_STATUS (*Read)(EFI_FILE_PROTOCOL* self, uint64_t* size, void* buffer);
  void* Write;
  void* GetPosition;
  void* SetPosition;
  EFI_STATUS (*GetInfo)(EFI_FILE_PROTOCOL* self, const EFI_GUID* kind, uint64_t* size, void* buffer);
};
static_assert(offsetof(EFI_FILE_PROTOCOL, GetInfo) == 64);

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;

  uint64_t Revision;
  EFI_STATUS (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root);
};
static_assert(sizeof(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL) == 16);

struct EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL_GUID;

  void* ConvertTextToDeviceNode;
  // The result is a pool block that the caller frees, or null.
  EFI_DEVICE_PATH_PROTOCOL* (*ConvertTextToDevicePath)(const char16_t* text);
};
static_assert(sizeof(EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL) == 16);

struct EFI_LOAD_FILE2_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_LOAD_FILE2_PROTOCOL_GUID;

  EFI_STATUS(*LoadFile)
  (EFI_LOAD_FILE2_PROTOCOL* self, const EFI_DEVICE_PATH_PROTOCOL* path, bool boot_policy, uint64_t* size, void* buffer);
};
static_assert(sizeof(EFI_LOAD_FILE2_PROTOCOL) == 8);

}  // namespace velto
