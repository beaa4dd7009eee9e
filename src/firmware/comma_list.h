// Walking a comma-separated list.
#pragma once

#include "firmware/strings.h"

namespace velto {

inline bool is_item_end(const char* at) { return *at == ',' || *at == '\0'; }

// Whether the item that starts here is exactly the word.
inline bool is_list_item(const char* item, const char* word) {
  const char* rest = after_prefix(item, word);
  return rest && is_item_end(rest);
}

// The start of the following item, or the terminator.
inline const char* next_list_item(const char* item) {
  while (!is_item_end(item)) ++item;
  return *item == ',' ? item + 1 : item;
}

}  // namespace velto
