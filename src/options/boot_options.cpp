#include "options/boot_options.h"

#include "display/video_option.h"
#include "firmware/log.h"
#include "firmware/memory.h"
#include "firmware/pool.h"
#include "firmware/strings.h"
#include "option_flags.h"
#include "options/tokens.h"

namespace velto {
namespace {

// "nochunk" is accepted and changes nothing.
void apply_efi_list(const char* list) {
  if (option_list_has_item(list, "novamap")) virtual_map_off = 1;
  soft_reserve_off = option_list_has_item(list, "nosoftreserve");
  if (option_list_has_item(list, "disable_early_pci_dma")) pci_dma_stop_at_exit = 1;
  if (option_list_has_item(list, "no_disable_early_pci_dma")) pci_dma_stop_at_exit = 0;
  if (option_list_has_item(list, "debug")) console_log_threshold = log_threshold_debug;
}

// "mem_encrypt" is accepted and changes nothing.
void apply_option(const char* parameter, const char* value) {
  if (strcmp(parameter, "nokaslr") == 0) {
    kaslr_off = 1;
  } else if (strcmp(parameter, "quiet") == 0) {
    console_log_threshold = log_threshold_quiet;
  } else if (strcmp(parameter, "noinitrd") == 0) {
    initrd_off = 1;
  } else if (value && strcmp(parameter, "efi") == 0) {
    apply_efi_list(value);
  } else if (value && strcmp(parameter, "video") == 0) {
    if (const char* settings = after_prefix(value, "efifb:")) parse_efifb_video_option(settings);
  }
}

}  // namespace

EFI_STATUS efi_parse_boot_options(const char* command_line) {
  if (!command_line) return EFI_SUCCESS;

  const size_t length = strnlen(command_line, command_line_limit);
  pool_block<char> copy;
  if (EFI_STATUS status = copy.allocate(EfiLoaderData, length + 1); status != EFI_SUCCESS) return status;
  memmove(copy.get(), command_line, length);
  copy.get()[length] = '\0';

  for (char* rest = skip_whitespace(copy.get()); *rest != '\0';) {
    char* parameter = nullptr;
    char* value = nullptr;
    rest = split_next_param(rest, &parameter, &value);
    if (!value && strcmp(parameter, "--") == 0) break;
    apply_option(parameter, value);
  }
  return EFI_SUCCESS;
}

}  // namespace velto
