#include "loader/caches.h"

#include "firmware/processor.h"

namespace velto {
namespace {

constexpr uint64_t ctr_idc = 1 << 28;
constexpr unsigned ctr_dminline_shift = 16;
constexpr uint64_t ctr_dminline_mask = 0xf;
constexpr uint64_t clidr_louis = 7 << 21;
constexpr uint64_t clidr_loc = 7 << 24;
constexpr uint64_t clidr_louu = 7 << 27;

bool data_cache_needs_cleaning(uint64_t cache_type) {
  if ((cache_type & ctr_idc) != 0) return false;
  const uint64_t levels = read_cache_level_id_register();
  return (levels & clidr_loc) != 0 && (levels & (clidr_louu | clidr_louis)) != 0;
}

void clean_data_cache(uint64_t base, uint64_t size, uint64_t cache_type) {
  const uint64_t line_size = sizeof(uint32_t) << (cache_type >> ctr_dminline_shift & ctr_dminline_mask);
  uint64_t line = base;
  do {
    clean_and_invalidate_data_line(line);
    line += line_size;
  } while (line + line_size <= base + size);
}

}  // namespace

void sync_code_for_execution(uint64_t code_base, uint64_t code_size) {
  const uint64_t cache_type = read_cache_type_register();
  if (data_cache_needs_cleaning(cache_type)) clean_data_cache(code_base, code_size, cache_type);

  // The stores and cleans must be complete first, or the emptied instruction cache could refill with the old bytes.
  system_data_barrier();
  invalidate_instruction_caches();
  inner_shareable_data_barrier();
  instruction_barrier();
}

}  // namespace velto
