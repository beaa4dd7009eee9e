// The record that tells the kernel where and how to draw.
#pragma once

#include "kernel_records.h"
#include "uefi/graphics.h"

namespace velto {

// A published, all-zero record; or null, silently.
display_info_record* efi_install_display_info_table();
inline display_info_record* efi_create_display_info() { return efi_install_display_info_table(); }

// Withdraws and frees the record. Null does nothing.
void efi_remove_display_info_table(display_info_record* record);

void fill_display_info_record(display_info_record* record, const EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* mode);

}  // namespace velto
