// Finding the file names behind an option such as "initrd=" in the raw load options.
#pragma once

#include "firmware/unicode.h"
#include "uefi/files.h"

namespace velto {

using file_name = decltype(EFI_FILE_INFO::FileName);
constexpr size_t longest_file_name = sizeof(file_name) / sizeof(char16_t) - 1;

// The load options that are still to be searched.
struct options_view {
  const unaligned_char16* at;
  size_t units;
};

// Consumes the view through the next occurrence of the option, wherever it stands, and the name behind it. Leading
// slashes are dropped; only NUL, LF or a space ends a name. False when the option does not occur again.
bool take_file_name(options_view* view, const char16_t* option, size_t option_size, file_name& name);

}  // namespace velto
