// The PCI I/O protocol: one instance for each PCI function.
#pragma once

#include "uefi/guids.h"

namespace velto {

enum EFI_PCI_IO_PROTOCOL_WIDTH : uint32_t { EfiPciIoWidthUint16 = 1 };

struct EFI_PCI_IO_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_PCI_IO_PROTOCOL_GUID;
  using self = EFI_PCI_IO_PROTOCOL;

  void* PollMem;
  void* PollIo;
  void* Mem[2];
  void* Io[2];
  struct {
    EFI_STATUS (*Read)(self*, EFI_PCI_IO_PROTOCOL_WIDTH width, uint32_t offset, uint64_t count, void* buffer);
    EFI_STATUS (*Write)(self*, EFI_PCI_IO_PROTOCOL_WIDTH width, uint32_t offset, uint64_t count, void* buffer);
  } Pci;
  void* CopyMem;
  void* Map;
  void* Unmap;
  void* AllocateBuffer;
  void* FreeBuffer;
  void* Flush;
  EFI_STATUS (*GetLocation)(self*, uint64_t* segment, uint64_t* bus, uint64_t* device, uint64_t* function);
};
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, Pci) == 48 && offsetof(EFI_PCI_IO_PROTOCOL, GetLocation) == 112);

}  // namespace velto
