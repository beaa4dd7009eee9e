/*
 * Joins the choice of a graphics output to the choice of its mode and records the outcome. The
 * handles that offer the graphics protocol are tried in order, the mode chooser names a mode for
 * the winner, and the record is filled from what the output then reports.
 */
#include "display/framebuffer.h"

#include "display/display_info.h"
#include "display/mode_choice.h"
#include "display/pixel_format.h"
#include "firmware/handle_list.h"
#include "firmware/log.h"

namespace velto {
namespace {

// The first usable output that shows the console, else the first usable one, else null.
EFI_GRAPHICS_OUTPUT_PROTOCOL* choose_output(const handle_list& handles) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* first_usable = nullptr;
  for (EFI_HANDLE handle : handles) {
    EFI_GRAPHICS_OUTPUT_PROTOCOL* output = nullptr;
    if (efi_handle_protocol(handle, &output) != EFI_SUCCESS || !is_usable(*output->Mode->Info)) continue;
    // Only the mark's presence counts; its pointer is not used.
    if (EFI_CONSOLE_OUT_DEVICE* mark = nullptr; efi_handle_protocol(handle, &mark) == EFI_SUCCESS) return output;
    if (!first_usable) first_usable = output;
  }
  return first_usable;
}

}  // namespace

EFI_STATUS efi_configure_framebuffer(display_info_record* record) {
  handle_list handles;
  if (EFI_STATUS status = handles.locate<EFI_GRAPHICS_OUTPUT_PROTOCOL>(); status != EFI_SUCCESS) return status;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* output = choose_output(handles);
  if (!output) return EFI_NOT_FOUND;

  const uint32_t target = efi_choose_graphics_mode(output);
  if (target != output->Mode->Mode && output->SetMode(output, target) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to set requested mode\n");
  }
  // Comes after SetMode, which updates the data behind output->Mode.
  fill_display_info_record(record, output->Mode);
  return EFI_SUCCESS;
}

}  // namespace velto
