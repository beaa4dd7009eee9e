// Which volume a file name refers to.
#pragma once

#include "inputs/file_options.h"
#include "inputs/open_file.h"

namespace velto {

// Null until the protocol has been found.
extern EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* devpath_text_protocol_cache;

// When the name is a device-path text, opens the volume that it names and replaces the name by the path on it.
// Otherwise opens the volume on `own_device`. Reports its failures.
EFI_STATUS efi_open_volume_of(file_name& name, EFI_HANDLE own_device, open_file* root);

}  // namespace velto
