// Measured boot: the TPM's protocol, its confidential-computing twin, and the records of their event logs.
#pragma once

#include "uefi/guids.h"

namespace velto {

constexpr uint32_t EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2 = 1;
constexpr uint32_t EFI_TCG2_EVENT_LOG_FORMAT_TCG_2 = 2;
constexpr uint16_t EFI_TCG2_EVENT_HEADER_VERSION = 1;
constexpr uint32_t EV_NO_ACTION = 3;
constexpr uint32_t EV_EVENT_TAG = 6;

struct [[gnu::packed]] EFI_TCG2_EVENT_HEADER {
  uint32_t HeaderSize;
  uint16_t HeaderVersion;
  uint32_t PCRIndex;  // MrIndex in an EFI_CC_EVENT
  uint32_t EventType;
};
static_assert(sizeof(EFI_TCG2_EVENT_HEADER) == 14);

// The event's data follows.
struct [[gnu::packed]] EFI_TCG2_EVENT {
  uint32_t Size;
  EFI_TCG2_EVENT_HEADER Header;
};
static_assert(sizeof(EFI_TCG2_EVENT) == 18);
using EFI_CC_EVENT = EFI_TCG2_EVENT;

// taggedEventData follows.
struct [[gnu::packed]] TCG_PCClientTaggedEvent {
  uint32_t taggedEventID;
  uint32_t taggedEventDataSize;
};
static_assert(sizeof(TCG_PCClientTaggedEvent) == 8);

struct EFI_TCG2_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_TCG2_PROTOCOL_GUID;

  void* GetCapability;
  EFI_STATUS (*GetEventLog)(EFI_TCG2_PROTOCOL*, uint32_t format, uint64_t* log, uint64_t* last_entry, bool* truncated);
  EFI_STATUS (*HashLogExtendEvent)(EFI_TCG2_PROTOCOL*, uint64_t flags, uint64_t data, uint64_t size, EFI_TCG2_EVENT*);
};
static_assert(offsetof(EFI_TCG2_PROTOCOL, HashLogExtendEvent) == 16);

struct EFI_CC_MEASUREMENT_PROTOCOL {
  static constexpr const EFI_GUID& guid = EFI_CC_MEASUREMENT_PROTOCOL_GUID;
  using self = EFI_CC_MEASUREMENT_PROTOCOL;

  void* GetCapability;
  EFI_STATUS (*GetEventLog)(self*, uint32_t format, uint64_t* log, uint64_t* last_entry, bool* truncated);
  EFI_STATUS (*HashLogExtendEvent)(self*, uint64_t flags, uint64_t data, uint64_t size, EFI_CC_EVENT* event);
  EFI_STATUS (*MapPcrToMrIndex)(self*, uint32_t pcr, uint32_t* index);
};
static_assert(offsetof(EFI_CC_MEASUREMENT_PROTOCOL, MapPcrToMrIndex) == 24);

// Every event of a format-1 log, and the first of a format-2 log. EventSize bytes of data follow.
struct [[gnu::packed]] TCG_PCR_EVENT {
  uint32_t PCRIndex;
  uint32_t EventType;
  uint8_t Digest[20];
  uint32_t EventSize;
};
static_assert(sizeof(TCG_PCR_EVENT) == 32);

struct [[gnu::packed]] TCG_EfiSpecIdEventAlgorithmSize {
  uint16_t algorithmId;
  uint16_t digestSize;
};

// The data of a format-2 log's first event.
struct [[gnu::packed]] TCG_EfiSpecIDEventStruct {
  char signature[16];
  uint32_t platformClass;
  uint8_t version[4];
  uint32_t numberOfAlgorithms;
  TCG_EfiSpecIdEventAlgorithmSize digestSizes[];
};
static_assert(sizeof(TCG_PCR_EVENT) + offsetof(TCG_EfiSpecIDEventStruct, digestSizes) == 60);

// Every later event. There follow DigestCount pairs of a u16 hashAlg and its digest, a u32 EventSize, and the data.
struct [[gnu::packed]] TCG_PCR_EVENT2 {
  uint32_t PCRIndex;
  uint32_t EventType;
  uint32_t DigestCount;
};
static_assert(sizeof(TCG_PCR_EVENT2) == 12);

// The events logged since the log was first asked for follow, each a TCG_PCR_EVENT2.
struct [[gnu::packed]] EFI_TCG2_FINAL_EVENTS_TABLE {
  uint64_t Version;
  uint64_t NumberOfEvents;
};
static_assert(sizeof(EFI_TCG2_FINAL_EVENTS_TABLE) == 16);

}  // namespace velto
