#include "inputs/seed.h"

#include "firmware/log.h"
#include "firmware/memory.h"
#include "firmware/numbers.h"
#include "firmware/pool.h"
#include "kernel_records.h"
#include "uefi/platform.h"

namespace velto {
namespace {

constexpr uint32_t rng_seed_size = 32;
constexpr uint32_t longest_previous_seed = 512;
constexpr uint64_t seed_size_limit = uint64_t{1} << 31;
constexpr char16_t seed_variable[] = u"RandomSeed";

struct seed_sources {
  EFI_RNG_PROTOCOL* rng;        // may be null
  uint64_t variable_size;       // 0 when there is no variable
  random_seed_table* previous;  // may be null
  uint32_t previous_length;     // 0 when the previous seed is not taken over
};

EFI_STATUS read_seed_variable(uint64_t* size, void* buffer) {
  return runtime_services()->GetVariable(seed_variable, &VELTO_SEED_TABLE_GUID, nullptr, size, buffer);
}

// An impossible size, so that the allocation fails, when the sources claim more than a table can count.
uint64_t table_size_for(const seed_sources& sources) {
  if (sources.variable_size >= seed_size_limit) return UINT64_MAX;
  const uint64_t room = sources.variable_size + (sources.rng ? rng_seed_size : 0) + sources.previous_length;
  return room < seed_size_limit ? sizeof(random_seed_table) + room : UINT64_MAX;
}

EFI_STATUS append_rng_bytes(EFI_RNG_PROTOCOL* rng, random_seed_table* table) {
  uint8_t* bytes = table->seed_bytes + table->seed_length;
  EFI_STATUS status = rng->GetRNG(rng, &EFI_RNG_ALGORITHM_RAW, rng_seed_size, bytes);
  if (status == EFI_UNSUPPORTED) status = rng->GetRNG(rng, nullptr, rng_seed_size, bytes);
  if (status == EFI_SUCCESS) table->seed_length += rng_seed_size;
  return status;
}

// A stored seed counts only once it is deleted: otherwise the next boot would use the same bytes.
EFI_STATUS append_variable_bytes(uint64_t room, random_seed_table* table) {
  uint8_t* bytes = table->seed_bytes + table->seed_length;
  uint64_t size = room;
  EFI_STATUS status = read_seed_variable(&size, bytes);
  size = min(size, room);
  if (status == EFI_SUCCESS) {
    status = runtime_services()->SetVariable(seed_variable, &VELTO_SEED_TABLE_GUID, 0, 0, nullptr);
  }

  if (status == EFI_SUCCESS) {
    table->seed_length += static_cast<uint32_t>(size);
  } else {
    memset(bytes, 0, size);
  }
  return status;
}

EFI_STATUS fill_and_install(const seed_sources& sources, random_seed_table* table) {
  EFI_STATUS status = EFI_SUCCESS;
  table->seed_length = 0;
  if (sources.rng) status = append_rng_bytes(sources.rng, table);
  if (sources.variable_size != 0) status = append_variable_bytes(sources.variable_size, table);
  if (table->seed_length == 0) return status != EFI_SUCCESS ? status : EFI_NOT_FOUND;

  if (sources.previous_length != 0) {
    memmove(table->seed_bytes + table->seed_length, sources.previous->seed_bytes, sources.previous_length);
    table->seed_length += sources.previous_length;
  }
  return efi_install_table(VELTO_SEED_TABLE_GUID, table);
}

EFI_STATUS publish_seed(const seed_sources& sources) {
  const uint64_t table_size = table_size_for(sources);
  pool_block<random_seed_table> table;
  EFI_STATUS status = table.allocate(EfiACPIReclaimMemory, table_size);
  if (status != EFI_SUCCESS) {
    efi_log_printf(LOG_WARNING "Failed to allocate memory for RNG seed.\n");
    return status;
  }

  status = fill_and_install(sources, table.get());
  if (status != EFI_SUCCESS) {
    memset(table.get(), 0, table_size);
    efi_free_pool(table.release());
    efi_log_printf(LOG_WARNING "Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable\n");
    return status;
  }
  table.release();  // the kernel's from here on
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS efi_install_random_seed_table() {
  seed_sources sources{};
  EFI_STATUS status = efi_locate_protocol(&sources.rng);
  if (status != EFI_SUCCESS) sources.rng = nullptr;
  (void)read_seed_variable(&sources.variable_size, nullptr);  // only the size that it writes back matters
  if (!sources.rng && sources.variable_size == 0) return status;

  sources.previous = static_cast<random_seed_table*>(efi_lookup_config_table(VELTO_SEED_TABLE_GUID));
  if (sources.previous && sources.previous->seed_length <= longest_previous_seed) {
    sources.previous_length = sources.previous->seed_length;
  }

  status = publish_seed(sources);
  if (status != EFI_SUCCESS) {
    if (sources.previous) efi_log_printf(LOG_WARNING "Retaining bootloader-supplied seed only");
  } else if (sources.previous_length != 0) {
    memset(sources.previous->seed_bytes, 0, sources.previous_length);
    efi_free_pool(sources.previous);
  }
  return status;
}

}  // namespace velto
