#include "inputs/measure.h"

#include "firmware/log.h"
#include "firmware/memory.h"
#include "firmware/numbers.h"
#include "firmware/pool.h"
#include "uefi/tcg.h"

namespace velto {
namespace {

struct tagged_event_descriptor {
  uint32_t tag_pcr;
  uint32_t tag_id;
  uint32_t tag_data_size;
  char tag_data[52];
};

constexpr uint32_t loader_pcr = 9;

template <uint32_t Size>
constexpr tagged_event_descriptor describe_event(uint32_t id, const char (&text)[Size]) {
  tagged_event_descriptor descriptor{loader_pcr, id, Size, {}};
  __builtin_memcpy(descriptor.tag_data, text, Size);
  return descriptor;
}

// In the order of tagged_event_index.
constexpr tagged_event_descriptor tagged_event_descriptors[] = {
    describe_event(0x8f3b22ec, "Velto initrd"),
    describe_event(0x8f3b22ed, "LOADED_IMAGE::LoadOptions"),
};

struct measured_event {
  EFI_TCG2_EVENT event;
  TCG_PCClientTaggedEvent tag;
  char text[];
};
static_assert(offsetof(measured_event, text) == 26);

EFI_STATUS build_event(const tagged_event_descriptor& descriptor, uint32_t index, pool_block<measured_event>& block) {
  const uint32_t size = sizeof(measured_event) + descriptor.tag_data_size;
  if (EFI_STATUS status = block.allocate(EfiLoaderData, size); status != EFI_SUCCESS) return status;
  block->event = {size, {sizeof(EFI_TCG2_EVENT_HEADER), EFI_TCG2_EVENT_HEADER_VERSION, index, EV_EVENT_TAG}};
  block->tag = {descriptor.tag_id, descriptor.tag_data_size};
  memmove(block->text, descriptor.tag_data, descriptor.tag_data_size);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS efi_measure_into_pcr(const void* data, uint64_t size, tagged_event_index index) {
  const tagged_event_descriptor& descriptor = tagged_event_descriptors[index];
  EFI_TCG2_PROTOCOL* tpm = nullptr;
  EFI_CC_MEASUREMENT_PROTOCOL* guest = nullptr;
  const bool has_tpm = efi_locate_protocol(&tpm) == EFI_SUCCESS;
  if (!has_tpm && efi_locate_protocol(&guest) != EFI_SUCCESS) return EFI_UNSUPPORTED;

  uint32_t register_index = has_tpm ? descriptor.tag_pcr : 0;
  EFI_STATUS status = has_tpm ? EFI_SUCCESS : guest->MapPcrToMrIndex(guest, descriptor.tag_pcr, &register_index);
  pool_block<measured_event> block;
  if (status == EFI_SUCCESS) status = build_event(descriptor, register_index, block);
  if (status == EFI_SUCCESS) {
    status = has_tpm ? tpm->HashLogExtendEvent(tpm, 0, address_of(data), size, &block->event)
                     : guest->HashLogExtendEvent(guest, 0, address_of(data), size, &block->event);
  }
  if (status != EFI_SUCCESS) efi_log_printf(LOG_WARNING "Failed to measure data for event %d: 0x%lx\n", index, status);
  return status;
}

}  // namespace velto
