#include "options/command_line.h"

#include "firmware/char_class.h"
#include "firmware/format.h"
#include "firmware/log.h"
#include "firmware/pool.h"
#include "firmware/unicode.h"
#include "inputs/measure.h"
#include "options/boot_options.h"

namespace velto {
namespace {

// Options for a boot without any. The kernel never sees them.
constexpr char builtin_command_line[] = "";

// How many bytes of UTF-8 the command line keeps of these units, which need not be terminated.
int32_t kept_length(const unaligned_char16* at, size_t units) {
  int32_t length = 0;
  int32_t cut = 0;
  bool in_quotes = false;
  for (const unaligned_char16* end = at + units; at != end && *at != 0 && *at != '\n';) {
    const char16_t unit = *at++;
    if (unit == '"') in_quotes = !in_quotes;
    if (!in_quotes && utf8_length(unit) == 1 && is_blank(static_cast<char>(unit))) cut = length;

    if (is_high_surrogate(unit) && at == end) break;
    if (is_high_surrogate(unit) && is_low_surrogate(*at)) {
      ++at;
      length += longest_utf8_sequence;
    } else {
      length += utf8_length(unit);
    }

    if (length > command_line_limit) {
      efi_log_printf(LOG_ERROR "Command line is too long: truncated to %d bytes\n", cut);
      return cut;
    }
  }
  return length;
}

}  // namespace

char* efi_load_options_to_utf8(const EFI_LOADED_IMAGE_PROTOCOL* image) {
  const auto* options = static_cast<const unaligned_char16*>(image->LoadOptions);
  const uint32_t size = options ? image->LoadOptionsSize : 0;
  if (size != 0) (void)efi_measure_into_pcr(options, size, load_options_event);  // best effort

  const int32_t length = kept_length(options, size / sizeof(char16_t));
  pool_block<char> text;
  if (text.allocate(EfiLoaderData, length + 1) != EFI_SUCCESS) return nullptr;
  snprintf(text.get(), length + 1, "%.*ls", length, options);
  return text.release();
}

EFI_STATUS efi_obtain_command_line(const EFI_LOADED_IMAGE_PROTOCOL* image, char** command_line) {
  pool_block<char> text(efi_load_options_to_utf8(image));
  if (!text.get()) {
    efi_log_printf(LOG_ERROR "getting command line via LOADED_IMAGE_PROTOCOL\n");
    return EFI_OUT_OF_RESOURCES;
  }
  if (EFI_STATUS status = efi_parse_boot_options(text.get()); status != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Failed to parse EFI load options\n");
    return status;
  }
  if (*text == '\0') {
    if (EFI_STATUS status = efi_parse_boot_options(builtin_command_line); status != EFI_SUCCESS) {
      efi_log_printf(LOG_ERROR "Failed to parse built-in command line\n");
      return status;
    }
  }
  *command_line = text.release();
  return EFI_SUCCESS;
}

}  // namespace velto
