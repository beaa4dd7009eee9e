#include "inputs/volume.h"

#include "firmware/log.h"
#include "firmware/memory.h"
#include "firmware/numbers.h"
#include "firmware/pool.h"

namespace velto {
namespace {

EFI_STATUS open_root(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* volume, open_file* root) {
  const EFI_STATUS status = root->open_root_of(volume);
  if (status != EFI_SUCCESS) efi_log_printf(LOG_ERROR "Failed to open volume\n");
  return status;
}

void copy_path(const EFI_DEVICE_PATH_PROTOCOL* node, file_name& name) {
  const size_t path_size = max<size_t>(node->Length, sizeof(*node)) - sizeof(*node);
  const size_t length = min(path_size / sizeof(char16_t), longest_file_name);
  memmove(name, node + 1, length * sizeof(char16_t));
  name[length] = 0;
}

// EFI_NOT_FOUND, without a message, when the name leads to no volume.
EFI_STATUS open_volume_by_device_path(file_name& name, open_file* root) {
  auto*& converter = devpath_text_protocol_cache;
  if (!converter && efi_locate_protocol(&converter) != EFI_SUCCESS) return EFI_NOT_FOUND;

  const pool_block<EFI_DEVICE_PATH_PROTOCOL> path(converter->ConvertTextToDevicePath(name));
  const EFI_DEVICE_PATH_PROTOCOL* rest = path.get();
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* volume = nullptr;
  if (!rest || efi_locate_protocol_on_path(&rest, &volume) != EFI_SUCCESS) return EFI_NOT_FOUND;

  if (rest->Type != MEDIA_DEVICE_PATH || rest->SubType != MEDIA_FILEPATH_DP) {
    efi_log_printf(LOG_WARNING "Unexpected device path node type: (%x, %x)\n", rest->Type, rest->SubType);
    return EFI_LOAD_ERROR;
  }
  copy_path(rest, name);
  return open_root(volume, root);
}

}  // namespace

EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* devpath_text_protocol_cache;

EFI_STATUS efi_open_volume_of(file_name& name, EFI_HANDLE own_device, open_file* root) {
  EFI_STATUS status = open_volume_by_device_path(name, root);
  if (status != EFI_NOT_FOUND && status != EFI_UNSUPPORTED) return status;

  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* volume = nullptr;
  status = efi_handle_protocol(own_device, &volume);
  if (status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to handle fs_proto\n");
    return status;
  }
  return open_root(volume, root);
}

}  // namespace velto
