#include "inputs/event_size.h"

#include "firmware/numbers.h"
#include "firmware/strings.h"

namespace velto {
namespace {

// The protocols name their hash algorithms in a 32-bit map. Believing a higher count would walk far out of the log.
constexpr uint32_t most_algorithms = 32;

// Null unless the event is a proper Spec ID event.
const TCG_EfiSpecIDEventStruct* algorithms_in(const TCG_PCR_EVENT* first_event) {
  constexpr uint8_t no_digest[sizeof(first_event->Digest)] = {};
  const auto* list = reinterpret_cast<const TCG_EfiSpecIDEventStruct*>(first_event + 1);
  const bool proper = first_event->PCRIndex == 0 && first_event->EventType == EV_NO_ACTION &&
                      memcmp(first_event->Digest, no_digest, sizeof(no_digest)) == 0 &&
                      memcmp(list->signature, "Spec ID Event03", sizeof(list->signature)) == 0 &&
                      list->numberOfAlgorithms != 0 && list->numberOfAlgorithms <= most_algorithms;
  return proper ? list : nullptr;
}

const TCG_EfiSpecIdEventAlgorithmSize* find_algorithm(const TCG_EfiSpecIDEventStruct* list, uint16_t id) {
  for (uint32_t i = 0; i < list->numberOfAlgorithms; ++i) {
    if (list->digestSizes[i].algorithmId == id) return &list->digestSizes[i];
  }
  return nullptr;
}

}  // namespace

uint32_t size_of_event(const TCG_PCR_EVENT2* event, const TCG_PCR_EVENT* first_event) {
  const TCG_EfiSpecIDEventStruct* list = algorithms_in(first_event);
  if (!list || event->DigestCount != list->numberOfAlgorithms) return 0;

  const auto* bytes = reinterpret_cast<const uint8_t*>(event);
  uint64_t size = sizeof(*event);
  for (uint32_t i = 0; i < event->DigestCount; ++i) {
    const auto* algorithm = find_algorithm(list, read_unaligned<uint16_t>(bytes + size));
    if (!algorithm) return 0;
    size += sizeof(uint16_t) + algorithm->digestSize;
  }

  const auto data_size = read_unaligned<uint32_t>(bytes + size);
  if (event->EventType == 0 && data_size == 0) return 0;  // unused space
  size += sizeof(data_size) + data_size;
  return size <= UINT32_MAX ? static_cast<uint32_t>(size) : 0;
}

}  // namespace velto
