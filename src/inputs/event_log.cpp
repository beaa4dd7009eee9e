#include "inputs/event_log.h"

#include "firmware/log.h"
#include "firmware/memory.h"
#include "firmware/numbers.h"
#include "firmware/pool.h"
#include "inputs/event_size.h"
#include "kernel_records.h"

namespace velto {
namespace {

struct firmware_log {
  uint64_t start;
  uint64_t last_entry;  // 0 in a log without events
  uint32_t format;
  const void* final_events;  // may be null
};

template <typename Protocol>
bool ask_for_log(Protocol* protocol, uint32_t format, firmware_log* log) {
  bool truncated = false;
  log->format = format;
  return protocol->GetEventLog(protocol, format, &log->start, &log->last_entry, &truncated) == EFI_SUCCESS &&
         log->start != 0;
}

bool find_log(firmware_log* log) {
  if (EFI_TCG2_PROTOCOL* tpm = nullptr; efi_locate_protocol(&tpm) == EFI_SUCCESS) {
    if (!ask_for_log(tpm, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, log)) {
      return ask_for_log(tpm, EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, log);
    }
    log->final_events = efi_lookup_config_table(EFI_TCG2_FINAL_EVENTS_TABLE_GUID);
    return true;
  }

  EFI_CC_MEASUREMENT_PROTOCOL* guest = nullptr;
  if (efi_locate_protocol(&guest) != EFI_SUCCESS || !ask_for_log(guest, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, log)) {
    return false;
  }
  log->final_events = efi_lookup_config_table(EFI_CC_FINAL_EVENTS_TABLE_GUID);
  return true;
}

uint32_t size_of_event_at(uint64_t event, const firmware_log& log) {
  return size_of_event(pointer_to<TCG_PCR_EVENT2>(event), pointer_to<TCG_PCR_EVENT>(log.start));
}

// A last event that cannot be sized is left out. False for a log that no table could describe.
bool find_log_size(const firmware_log& log, uint32_t* log_size) {
  constexpr uint64_t largest = UINT32_MAX - event_log_overhead;
  *log_size = 0;
  if (log.last_entry == 0) return true;
  if (log.last_entry < log.start || log.last_entry - log.start > largest) return false;

  const uint64_t last_size = log.format == EFI_TCG2_EVENT_LOG_FORMAT_TCG_2
                                 ? size_of_event_at(log.last_entry, log)
                                 : sizeof(TCG_PCR_EVENT) + pointer_to<TCG_PCR_EVENT>(log.last_entry)->EventSize;
  const uint64_t size = log.last_entry - log.start + last_size;
  *log_size = static_cast<uint32_t>(size);
  return size <= largest;
}

// These events are in the copy as well; the kernel skips as many bytes when it joins the two.
uint32_t size_of_final_events(const firmware_log& log) {
  const auto* table = static_cast<const EFI_TCG2_FINAL_EVENTS_TABLE*>(log.final_events);
  if (!table) return 0;

  uint32_t total = 0;
  for (auto left = static_cast<int32_t>(table->NumberOfEvents); left > 0; --left) {
    const uint32_t size = size_of_event_at(address_of(table + 1) + total, log);
    if (size == 0 || size > UINT32_MAX - total) break;
    total += size;
  }
  return total;
}

}  // namespace

void efi_install_event_log_table() {
  firmware_log log{};
  uint32_t log_size = 0;
  if (!find_log(&log) || !find_log_size(log, &log_size)) return;

  const uint64_t table_size = log_size + event_log_overhead;
  pool_block<event_log_table> table;
  if (table.allocate(EfiACPIReclaimMemory, table_size) != EFI_SUCCESS) {
    efi_log_printf(LOG_ERROR "Unable to allocate memory for event log\n");
    return;
  }

  memset(table.get(), 0, table_size);
  table->log_size = log_size;
  table->final_events_bytes = size_of_final_events(log);
  table->log_format = static_cast<uint8_t>(log.format);
  memmove(table->log_data, pointer_to(log.start), log_size);
  if (efi_install_table(VELTO_EVENT_LOG_TABLE_GUID, table.get()) == EFI_SUCCESS) table.release();
}

}  // namespace velto
