// The disk's boot program. It starts \velto.efi with the contents of \options as its load options, as a boot manager
// would, so that every firmware gives the image the same start. If the image comes back it says so and powers off.

#include "board.h"
#include "firmware/handle_list.h"
#include "firmware/memory.h"
#include "firmware/numbers.h"
#include "firmware/system_table.h"
#include "loader/entry.h"
#include "uefi/files.h"
#include "uefi/graphics.h"
#include "uefi/pci.h"
#include "uefi/platform.h"

namespace velto {
namespace {

struct device_path : EFI_DEVICE_PATH_PROTOCOL {
  static constexpr EFI_GUID guid = {0x09576e91, 0x6d3f, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
};

constexpr struct [[gnu::packed]] {
  EFI_DEVICE_PATH_PROTOCOL file{MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, sizeof(file) + sizeof(name)};
  char16_t name[11] = u"\\velto.efi";
  EFI_DEVICE_PATH_PROTOCOL end{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof(end)};
} image_file;

void require(EFI_STATUS status, const char* step) {
  if (status == EFI_SUCCESS) return;
  print("launcher: %s failed with 0x%lx\n", step, status);
  power_off();
}

EFI_HANDLE load_image(EFI_HANDLE launcher, EFI_HANDLE device) {
  device_path* volume = nullptr;
  require(efi_handle_protocol(device, &volume), "finding the volume's path");
  const EFI_DEVICE_PATH_PROTOCOL* node = volume;
  while (node->Type != END_DEVICE_PATH_TYPE) {
    node = pointer_to<EFI_DEVICE_PATH_PROTOCOL>(address_of(node) + node->Length);
  }
  const size_t length = address_of(node) - address_of(volume);

  uint8_t path[512];
  memmove(path, volume, length);
  memmove(path + length, &image_file, sizeof(image_file));
  EFI_HANDLE image = nullptr;
  require(boot_services()->LoadImage(false, launcher, path, nullptr, 0, &image), "LoadImage");
  return image;
}

uint32_t read_options(EFI_HANDLE device, void* buffer, uint64_t size) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* volume = nullptr;
  EFI_FILE_PROTOCOL* root = nullptr;
  EFI_FILE_PROTOCOL* file = nullptr;
  require(efi_handle_protocol(device, &volume), "finding the volume");
  require(volume->OpenVolume(volume, &root), "opening the volume");
  require(root->Open(root, &file, u"options", EFI_FILE_MODE_READ, 0), "opening the options");
  require(file->Read(file, &size, buffer), "reading the options");
  require(file->Close(file), "closing the options");
  require(root->Close(root), "closing the volume");
  return static_cast<uint32_t>(size);
}

// The firmware may leave Bus Master Enable clear on a bridge, and then there would be nothing to see the image clear.
void enable_bus_mastering() {
  constexpr uint32_t command_offset = 4;
  constexpr uint16_t bus_master = 1 << 2;
  handle_list functions;
  if (functions.locate<EFI_PCI_IO_PROTOCOL>() != EFI_SUCCESS) return;
  for (EFI_HANDLE handle : functions) {
    EFI_PCI_IO_PROTOCOL* pci = nullptr;
    uint16_t command = 0;
    require(efi_handle_protocol(handle, &pci), "finding a PCI function");
    require(pci->Pci.Read(pci, EfiPciIoWidthUint16, command_offset, 1, &command), "reading its command");
    command |= bus_master;
    require(pci->Pci.Write(pci, EfiPciIoWidthUint16, command_offset, 1, &command), "writing its command");
  }
}

}  // namespace

EFI_STATUS efi_loader_entry(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table) {
  firmware_system_table = system_table;
  EFI_LOADED_IMAGE_PROTOCOL* self = nullptr;
  require(efi_handle_protocol(image_handle, &self), "finding itself");

  EFI_HANDLE image = load_image(image_handle, self->DeviceHandle);
  EFI_LOADED_IMAGE_PROTOCOL* loaded = nullptr;
  require(efi_handle_protocol(image, &loaded), "finding the loaded image");
  char16_t options[4096];
  loaded->LoadOptions = options;
  loaded->LoadOptionsSize = read_options(self->DeviceHandle, options, sizeof(options));

  enable_bus_mastering();
  print("\n");
  if (EFI_GRAPHICS_OUTPUT_PROTOCOL* output = nullptr; efi_locate_protocol(&output) == EFI_SUCCESS) {
    print("launcher: the machine has a display\n");
  }
  print("launcher: starting the image at 0x%lx\n", address_of(loaded->ImageBase));
  start_stopwatch();
  print("launcher: the image returned 0x%lx\n", boot_services()->StartImage(image, nullptr, nullptr));
  power_off();
}

}  // namespace velto
