// The basic vocabulary of UEFI on a 64-bit machine.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace velto {

using EFI_HANDLE = void*;
using EFI_EVENT = void*;

constexpr uint64_t efi_error_bit = uint64_t{1} << 63;

// clang-format off
enum [[nodiscard]] EFI_STATUS : uint64_t {
  EFI_SUCCESS = 0,
  EFI_LOAD_ERROR = efi_error_bit | 1,
  EFI_INVALID_PARAMETER = efi_error_bit | 2,
  EFI_UNSUPPORTED = efi_error_bit | 3,
  EFI_BUFFER_TOO_SMALL = efi_error_bit | 5,
  EFI_NOT_READY = efi_error_bit | 6,
  EFI_DEVICE_ERROR = efi_error_bit | 7,
  EFI_OUT_OF_RESOURCES = efi_error_bit | 9,
  EFI_NOT_FOUND = efi_error_bit | 14,
  EFI_TIMEOUT = efi_error_bit | 18,
};
// clang-format on

struct EFI_GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(EFI_GUID) == 16);

constexpr uint64_t EFI_PAGE_SIZE = 0x1000;

enum EFI_ALLOCATE_TYPE : uint32_t { AllocateMaxAddress = 1, AllocateAddress = 2 };

enum EFI_MEMORY_TYPE : uint32_t {
  EfiLoaderCode = 1,
  EfiLoaderData = 2,
  EfiBootServicesData = 4,
  EfiRuntimeServicesData = 6,
  EfiConventionalMemory = 7,
  EfiACPIReclaimMemory = 9,
};

constexpr uint64_t EFI_MEMORY_XP = 0x4000;
constexpr uint64_t EFI_MEMORY_MORE_RELIABLE = 0x10000;
constexpr uint64_t EFI_MEMORY_RO = 0x20000;
constexpr uint64_t EFI_MEMORY_SP = 0x40000;
constexpr uint64_t EFI_MEMORY_HOT_PLUGGABLE = 0x100000;
constexpr uint64_t EFI_MEMORY_RUNTIME = uint64_t{1} << 63;

// The firmware's descriptors may be longer than this, by any amount: never step through a map by sizeof.
struct [[gnu::packed]] EFI_MEMORY_DESCRIPTOR {
  EFI_MEMORY_TYPE Type;
  uint32_t padding;
  uint64_t PhysicalStart;
  uint64_t VirtualStart;
  uint64_t NumberOfPages;
  uint64_t Attribute;
};
static_assert(sizeof(EFI_MEMORY_DESCRIPTOR) == 40 && offsetof(EFI_MEMORY_DESCRIPTOR, PhysicalStart) == 8);

// The head of one device-path node. Nodes follow each other without padding.
struct [[gnu::packed]] EFI_DEVICE_PATH_PROTOCOL {
  uint8_t Type;
  uint8_t SubType;
  uint16_t Length;
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

constexpr uint8_t MEDIA_DEVICE_PATH = 4;
constexpr uint8_t MEDIA_VENDOR_DP = 3;
constexpr uint8_t MEDIA_FILEPATH_DP = 4;
constexpr uint8_t END_DEVICE_PATH_TYPE = 0x7f;
constexpr uint8_t END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xff;

}  // namespace velto
