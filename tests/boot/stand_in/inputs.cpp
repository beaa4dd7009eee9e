// The stand-in's look at the initrd, the measurements and the seed.

#include "checks.h"
#include "firmware/numbers.h"
#include "uefi/tcg.h"

namespace velto {
namespace {

constexpr uint16_t sha256_algorithm = 0x0b;
constexpr uint32_t loader_pcr = 9;

// Reads a log from front to back, independently of the loader's way of sizing events.
struct log_reader {
  const uint8_t* at;
  const TCG_EfiSpecIDEventStruct* algorithms;

  template <typename T>
  T take() {
    at += sizeof(T);
    return read_unaligned<T>(at - sizeof(T));
  }

  // Returns the SHA-256 among them, if any.
  const uint8_t* take_digests(uint32_t count) {
    const uint8_t* sha256 = nullptr;
    for (; count > 0; --count) {
      const auto id = take<uint16_t>();
      if (id == sha256_algorithm) sha256 = at;
      for (uint32_t i = 0; i < algorithms->numberOfAlgorithms; ++i) {
        if (algorithms->digestSizes[i].algorithmId == id) at += algorithms->digestSizes[i].digestSize;
      }
    }
    return sha256;
  }

  // Reports the event if it is one of the loader's.
  void take_event(const char* topic) {
    const auto event = take<TCG_PCR_EVENT2>();
    const uint8_t* sha256 = take_digests(event.DigestCount);
    const auto data_size = take<uint32_t>();
    const auto* tag = reinterpret_cast<const TCG_PCClientTaggedEvent*>(at);
    at += data_size;
    if (event.PCRIndex != loader_pcr || event.EventType != EV_EVENT_TAG || !check(sha256, "an event has a SHA-256")) {
      return;
    }

    print("%s: tag %08x \"%s\", sha256 ", topic, tag->taggedEventID, reinterpret_cast<const char*>(tag + 1));
    for (int i = 0; i < 32; ++i) print("%02x", sha256[i]);
    print("\n");
  }
};

// Those that the table counts were logged before the copy was made; the later ones are only here.
void check_final_events(const event_log_table& log, const TCG_EfiSpecIDEventStruct* algorithms) {
  const auto* table = static_cast<const EFI_TCG2_FINAL_EVENTS_TABLE*>(find_table(EFI_TCG2_FINAL_EVENTS_TABLE_GUID));
  if (!table) return;
  log_reader reader{reinterpret_cast<const uint8_t*>(table + 1), algorithms};
  const uint8_t* first_new = reader.at + log.final_events_bytes;
  bool on_boundary = reader.at == first_new;
  for (uint64_t i = 0; i < table->NumberOfEvents; ++i) {
    reader.take_event(reader.at < first_new ? "repeated event" : "final event");
    on_boundary |= reader.at == first_new;
  }
  check(on_boundary, "the count of final events ends between two events");
}

}  // namespace

void check_initrd() {
  const auto* record = static_cast<const initrd_record*>(find_table(VELTO_EFI_INITRD_MEDIA_GUID));
  if (!record) return print("initrd: none\n");
  const void* initrd = pointer_to(record->initrd_base);
  check(lies_in(EfiLoaderData, record, sizeof(*record)), "the initrd's record is in loader data");
  if (!check(lies_in(EfiLoaderData, initrd, record->initrd_size), "the initrd is in loader data")) return;
  print("initrd: %lu bytes, crc32 %08x\n", record->initrd_size, crc32_of(initrd, record->initrd_size));
}

void check_event_log() {
  const auto* log = static_cast<const event_log_table*>(find_table(VELTO_EVENT_LOG_TABLE_GUID));
  if (!log) return print("event log: none\n");
  print("event log: format %u, %u bytes, %u of final events\n", log->log_format, log->log_size,
        log->final_events_bytes);
  check(lies_in(EfiACPIReclaimMemory, log, log->log_size + event_log_overhead), "the log is in ACPI-reclaim memory");
  if (log->log_format != EFI_TCG2_EVENT_LOG_FORMAT_TCG_2 || log->log_size == 0) return;

  const auto* first = reinterpret_cast<const TCG_PCR_EVENT*>(log->log_data);
  const auto* algorithms = reinterpret_cast<const TCG_EfiSpecIDEventStruct*>(first + 1);
  log_reader reader{log->log_data + sizeof(*first) + first->EventSize, algorithms};
  const uint8_t* end = log->log_data + log->log_size;
  while (reader.at < end) reader.take_event("logged event");
  check(reader.at == end, "the log ends with a whole event");
  check_final_events(*log, algorithms);
}

// The bytes themselves are never shown.
void check_seed() {
  const auto* seed = static_cast<const random_seed_table*>(find_table(VELTO_SEED_TABLE_GUID));
  if (!seed) return print("seed: none\n");
  print("seed: %u bytes\n", seed->seed_length);
  if (!check(lies_in(EfiACPIReclaimMemory, seed, sizeof(*seed) + seed->seed_length),
             "the seed is in ACPI-reclaim memory")) {
    return;
  }
  bool varies = false;
  for (uint32_t i = 1; i < seed->seed_length; ++i) varies |= seed->seed_bytes[i] != seed->seed_bytes[0];
  check(varies, "the seed is not one repeated byte");
}

}  // namespace velto
