// The fake machine's TPM, its confidential-computing twin, and their event logs.
#pragma once

#include "fake/machine.h"
#include "uefi/tcg.h"

namespace velto::fake {

// Both strings are copies made when the measurement arrives, so they stay valid after the caller
// frees its buffers. The event string is the complete event structure, its size field included.
struct measurement {
  std::string data;
  std::string event;
  bool operator==(const measurement&) const = default;
};

// Both are addresses. The last entry is where the final event begins, not where the log ends.
struct log_location {
  uint64_t start;
  uint64_t last_entry;
};

// Deriving from the protocol lets the services, which cannot capture anything, cast their first
// argument back to the device and reach its logs and measurements.
template <typename Protocol>
struct measuring_device : Protocol {
  measuring_device() : Protocol{} {
    this->GetEventLog =
        fallible("GetEventLog", [](Protocol* protocol, uint32_t format, uint64_t* start, uint64_t* last, bool* cut) {
          const auto& known = static_cast<measuring_device*>(protocol)->logs;
          // A format that was never given to set_log counts as unsupported, and the out parameters
          // stay untouched.
          if (!known.contains(format)) return EFI_INVALID_PARAMETER;
          *start = known.at(format).start;
          *last = known.at(format).last_entry;
          *cut = true;
          return EFI_SUCCESS;
        });
    this->HashLogExtendEvent = fallible(
        "HashLogExtendEvent", [](Protocol* protocol, uint64_t flags, uint64_t data, uint64_t size, auto* event) {
          // The event must be the start of a live pool block, or at() throws. The block must also
          // be exactly as long as the event claims.
          if (flags != 0 || current().ram.pool.at(event).size != event->Size) {
            return current().reject("a malformed event");
          }
          static_cast<measuring_device*>(protocol)->measured.push_back(
              {bytes_at(data, size), bytes_at(event, event->Size)});
          return EFI_SUCCESS;
        });
  }

  // The log lies in a block of exactly its size.
  void set_log(uint32_t format, const std::string& earlier_events, const std::string& last_event) {
    const std::string bytes = earlier_events + last_event;
    // The address is taken after the bytes have moved into storage. A deque does not relocate its
    // elements on emplace_back, so logs set earlier keep their addresses.
    const auto start = reinterpret_cast<uint64_t>(storage.emplace_back(bytes.begin(), bytes.end()).data());
    // With 100 bytes of earlier events, the last entry is at start + 100.
    logs[format] = {start, start + earlier_events.size()};
  }

  std::map<uint32_t, log_location> logs;  // by format
  std::vector<measurement> measured;
  std::deque<std::vector<char>> storage;
};

using tpm = measuring_device<EFI_TCG2_PROTOCOL>;

struct confidential_guest : measuring_device<EFI_CC_MEASUREMENT_PROTOCOL> {
  confidential_guest() {
    // Three neighbouring PCRs share an index: 0 to 2 give 0, and 8 gives 2 while 9 gives 3.
    MapPcrToMrIndex = fallible("MapPcrToMrIndex", [](auto*, uint32_t pcr, uint32_t* index) {
      *index = pcr / 3;
      return EFI_SUCCESS;
    });
  }
};

// The width matters, because pack writes these identifiers into the log as two bytes.
constexpr uint16_t sha256 = 0x0b;
constexpr uint16_t sha384 = 0x0c;

// The header is 32 bytes: two 4-byte fields, a zeroed 20-byte digest and the 4-byte data size.
inline std::string format1_event(uint32_t type, const std::string& data) {
  return pack(0U, type) + std::string(20, '\0') + pack(static_cast<uint32_t>(data.size())) + data;
}

// The first event of a log with SHA-256 and SHA-384 digests.
inline std::string spec_id_event() {
  // The pairs of algorithm and digest size, 32 and 48 bytes, are what a parser needs to step over
  // the digests of later events.
  return format1_event(3,
                       pack("Spec ID Event03", 0U, 0x02000200U, 2U, sha256, uint16_t{32}, sha384, uint16_t{48}, '\0'));
}

// 100 bytes before its data, with the digests in the other order than the first event's.
inline std::string event_head(uint32_t type, uint32_t data_size) {
  // The size is written as given and no data is added, so a caller can build an event whose claim
  // differs from what follows it.
  return pack(9U, type, 2U, sha384) + pattern(48) + pack(sha256) + pattern(32) + pack(data_size);
}

inline std::string event(const std::string& data) { return event_head(6, data.size()) + data; }

// The count is not checked against the events.
inline std::string final_events(uint64_t count, const std::string& events) { return pack(1UL, count) + events; }

}  // namespace velto::fake
