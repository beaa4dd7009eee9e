// Readers for numeric option values. The loader's own options need none of them.
#pragma once

#include <stdint.h>

namespace velto {

enum list_int_result : int {
  list_no_number = 0,
  list_last_number = 1,
  list_more_follow = 2,   // the position is behind the comma
  list_range_follows = 3  // the position is on the '-'
};

// Reads one number, in any base and with an optional minus sign, and advances `*text`. `value` may be null.
list_int_result parse_next_list_int(const char** text, int32_t* value);

// Reads a list such as "1,4-6" into slots 1 and up, and its length into slot 0. A range counts whole even where it
// overruns the `count` slots, so slot 0 may exceed what was stored. A `count` of 0 uses slot 0 alone, only to count.
// Returns where the reading stopped.
const char* parse_int_list(const char* text, int32_t count, int32_t* slots);

// Reads a number with an optional K, M, G, T, P or E; all ones when the suffix overflows it. `end` may be null.
uint64_t parse_size_with_suffix(const char* text, const char** end);

}  // namespace velto
