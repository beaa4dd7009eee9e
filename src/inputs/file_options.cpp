#include "inputs/file_options.h"

#include "firmware/strings.h"

namespace velto {
namespace {

void skip(options_view* view, size_t units) {
  view->at += units;
  view->units -= units;
}

// An option at the very end, with nothing behind it, does not count.
bool skip_past(options_view* view, const char16_t* option, size_t option_size) {
  const size_t option_units = option_size / sizeof(char16_t);
  for (; view->units > option_units; skip(view, 1)) {
    if (memcmp(view->at, option, option_size) == 0) {
      skip(view, option_units);
      return true;
    }
  }
  return false;
}

}  // namespace

bool take_file_name(options_view* view, const char16_t* option, size_t option_size, file_name& name) {
  if (!skip_past(view, option, option_size)) return false;
  while (view->units != 0 && (*view->at == '\\' || *view->at == '/')) skip(view, 1);

  size_t length = 0;
  while (view->units != 0 && length < longest_file_name) {
    const char16_t unit = *view->at;
    skip(view, 1);
    if (unit == 0 || unit == '\n' || unit == ' ') break;
    name[length++] = unit;
  }
  name[length] = 0;
  return true;
}

}  // namespace velto
