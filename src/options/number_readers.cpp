#include "options/number_readers.h"

#include "firmware/char_class.h"
#include "firmware/numbers.h"
#include "firmware/string_to_number.h"

namespace velto {
namespace {

// 0 for a character that is no size suffix.
unsigned suffix_shift(char suffix) {
  constexpr char suffixes[] = "kmgtpe";
  for (unsigned i = 0; suffixes[i] != '\0'; ++i) {
    if (to_lower(suffix) == suffixes[i]) return 10 * (i + 1);
  }
  return 0;
}

}  // namespace

list_int_result parse_next_list_int(const char** text, int32_t* value) {
  if (!*text || **text == '\0') return list_no_number;

  const char* digits = **text == '-' ? *text + 1 : *text;
  const auto number = static_cast<int32_t>(string_to_i64(*text, text, detect_base));
  if (value) *value = number;

  if (*text == digits) return list_no_number;
  if (**text == '-') return list_range_follows;
  if (**text != ',') return list_last_number;
  ++*text;
  return list_more_follow;
}

const char* parse_int_list(const char* text, int32_t count, int32_t* slots) {
  const bool only_counting = count == 0;
  int64_t index = 1;  // wide enough that no range can wrap it
  while (only_counting || index < count) {
    int32_t* slot = only_counting ? slots : slots + index;
    const list_int_result result = parse_next_list_int(&text, slot);
    if (result == list_no_number) break;

    if (result != list_range_follows) {
      ++index;
      if (result == list_last_number) break;
      continue;
    }

    // The range's last number is left for the next round.
    const int64_t first = *slot;
    const int64_t length = static_cast<int32_t>(string_to_i64(++text, nullptr, detect_base)) - first;
    if (length < 0) break;
    for (int64_t i = 0; i < min(length, count - index); ++i) slot[i] = static_cast<int32_t>(first + i);
    index += length;
  }
  slots[0] = static_cast<int32_t>(min<int64_t>(index - 1, INT32_MAX));
  return text;
}

uint64_t parse_size_with_suffix(const char* text, const char** end) {
  const char* rest = nullptr;
  uint64_t size = string_to_u64(text, &rest, detect_base);
  if (const unsigned shift = suffix_shift(*rest); shift != 0 && rest != text) {
    size = size > UINT64_MAX >> shift ? UINT64_MAX : size << shift;
    ++rest;
  }
  if (end) *end = rest;
  return size;
}

}  // namespace velto
