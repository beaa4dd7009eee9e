#include "handoff/pci_dma.h"

#include "firmware/handle_list.h"
#include "firmware/log.h"
#include "uefi/pci.h"

namespace velto {
namespace {

constexpr uint32_t pci_command_offset = 0x04;
constexpr uint32_t pci_class_offset = 0x0a;
constexpr uint16_t pci_class_vga = 0x0300;
constexpr uint16_t pci_class_bridge = 0x0604;
constexpr uint16_t pci_command_bus_master = 1 << 2;

EFI_PCI_IO_PROTOCOL* pci_function_on(EFI_HANDLE handle) {
  EFI_PCI_IO_PROTOCOL* pci = nullptr;
  return efi_handle_protocol(handle, &pci) == EFI_SUCCESS ? pci : nullptr;
}

bool read_word(EFI_PCI_IO_PROTOCOL* pci, uint32_t offset, uint16_t* word) {
  return pci->Pci.Read(pci, EfiPciIoWidthUint16, offset, 1, word) == EFI_SUCCESS;
}

bool is_behind_a_bridge(EFI_PCI_IO_PROTOCOL* pci) {
  uint64_t segment = 0;
  uint64_t bus = 0;
  uint64_t device = 0;
  uint64_t function = 0;
  return pci->GetLocation(pci, &segment, &bus, &device, &function) == EFI_SUCCESS && bus != 0;
}

// A VGA controller keeps its driver, because the kernel inherits its frame buffer.
void disconnect_drivers(EFI_HANDLE handle) {
  EFI_PCI_IO_PROTOCOL* pci = pci_function_on(handle);
  uint16_t device_class = 0;
  if (pci && is_behind_a_bridge(pci) && read_word(pci, pci_class_offset, &device_class) &&
      device_class != pci_class_vga) {
    (void)boot_services()->DisconnectController(handle, nullptr, nullptr);  // its bridge is closed either way
  }
}

void stop_bridge_mastering(EFI_HANDLE handle) {
  EFI_PCI_IO_PROTOCOL* pci = pci_function_on(handle);
  uint16_t device_class = 0;
  if (!pci || !read_word(pci, pci_class_offset, &device_class) || device_class != pci_class_bridge) return;

  uint16_t command = 0;
  if (!read_word(pci, pci_command_offset, &command) || (command & pci_command_bus_master) == 0) return;
  command &= ~pci_command_bus_master;
  if (pci->Pci.Write(pci, EfiPciIoWidthUint16, pci_command_offset, 1, &command) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to disable PCI busmastering\n");
  }
}

}  // namespace

void efi_quiesce_pci_dma() {
  handle_list handles;
  if (handles.locate<EFI_PCI_IO_PROTOCOL>() != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to locate PCI I/O handles\n");
    return;
  }
  // Two passes: a driver may need DMA to shut its device down.
  for (EFI_HANDLE handle : handles) disconnect_drivers(handle);
  for (EFI_HANDLE handle : handles) stop_bridge_mastering(handle);
}

}  // namespace velto
