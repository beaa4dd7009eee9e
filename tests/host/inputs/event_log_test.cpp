#include "inputs/event_log.h"

#include "checked_machine.h"
#include "fake/measurement.h"
#include "kernel_records.h"

namespace velto {
namespace {

const std::string header = spec_id_event();
const std::string last = event("ten bytes!");

std::string table_of(const std::string& log, uint32_t final_bytes, char format) {
  return pack(static_cast<uint32_t>(log.size()), final_bytes, format) + log + "\0\0\0"s;
}

// The whole block, or "none".
std::string install(checked_machine& m) {
  efi_install_event_log_table();
  EXPECT_THAT(m.leaks(), IsEmpty());
  const void* table = m.table(VELTO_EVENT_LOG_TABLE_GUID);
  if (!table) return "none";
  EXPECT_EQ(m.ram.pool[table].type, EfiACPIReclaimMemory);
  return bytes_at(table, m.ram.pool[table].size);
}

std::string with_byte(std::string bytes, size_t offset, char value) {
  bytes[offset] = value;
  return bytes;
}

TEST(EventLog, EndsWithTheLastEventIfThatCanBeSized) {
  const struct {
    const char* what;
    std::string earlier, last;
    bool sized = false;
  } cases[] = {
      {"sound", header + event("x"), last, true},
      {"no data", header, event(""), true},
      {"only the header", "", header},
      {"header's PCR", with_byte(header, 0, 1), last},
      {"header's type", with_byte(header, 4, 4), last},
      {"header's digest", with_byte(header, 27, 1), last},
      {"header's signature", with_byte(header, 47, '!'), last},
      {"no algorithms", with_byte(header, 56, 0), pack(9U, 6U, 0U, 0U)},
      {"impossibly many", with_byte(header, 59, 1), pack(9U, 6U, 0x1000002U, uint16_t{0x99})},
      {"digest count", header, with_byte(last, 8, 1)},
      {"unknown algorithm", header, with_byte(last, 62, 4)},
      {"blank event", header, event_head(0, 0)},
      {"size beyond 32 bits", header, event_head(6, UINT32_MAX - 90)},
  };
  for (const auto& c : cases) {
    checked_machine m;
    m.add<tpm>().set_log(2, c.earlier, c.last);
    EXPECT_EQ(install(m), table_of(c.sized ? c.earlier + c.last : c.earlier, 0, 2)) << c.what;
  }
}

TEST(EventLog, CountsTheFinalEventsSoFar) {
  const struct {
    uint64_t count;
    std::string events;
    uint32_t bytes;
  } cases[] = {
      {2, last + event("") + last, 210},
      {3, last + event_head(0, 0) + last, 110},
      {2, last + event_head(6, UINT32_MAX - 150), 110},
      {0x100000001, last + last, 110},
      {0x80000001, last, 0},
      {0, "", 0},
  };
  for (const auto& c : cases) {
    checked_machine m;
    tpm& chip = m.add<tpm>();
    chip.set_log(2, header, last);
    chip.logs[2].last_entry = 0;
    std::string table = final_events(c.count, c.events);
    m.publish(EFI_TCG2_FINAL_EVENTS_TABLE_GUID, table.data());
    EXPECT_EQ(install(m), table_of("", c.bytes, 2)) << c.count;
  }
}

TEST(EventLog, ComesFromTheBestSource) {
  const std::string old_log = format1_event(1, "first") + format1_event(0, "last");
  const struct {
    bool has_tpm, has_format2, has_format1;
    std::string table;
  } cases[] = {{true, true, true, table_of(header + last, 110, 2)},
               {true, false, true, table_of(old_log, 0, 1)},
               {true, false, false, "none"},
               {false, false, false, table_of(header + event("guest"), 220, 2)}};
  for (const auto& c : cases) {
    checked_machine m;
    std::string tpm_events = final_events(1, last);
    std::string guest_events = final_events(2, last + last);
    m.publish(EFI_TCG2_FINAL_EVENTS_TABLE_GUID, tpm_events.data());
    m.publish(EFI_CC_FINAL_EVENTS_TABLE_GUID, guest_events.data());
    m.add<confidential_guest>().set_log(2, header, event("guest"));
    if (c.has_tpm) {
      tpm& chip = m.add<tpm>();
      chip.logs[2] = {0, 0};
      if (c.has_format2) chip.set_log(2, header, last);
      if (c.has_format1) chip.set_log(1, format1_event(1, "first"), format1_event(0, "last"));
    }
    EXPECT_EQ(install(m), c.table);
  }
}

TEST(EventLog, AnImpossibleExtentGivesNoTable) {
  const std::string empty_event = format1_event(1, "").substr(0, 28);
  const struct {
    uint32_t format;
    std::string last;
    int64_t displacement;
  } cases[] = {
      {2, last, -1000},
      {2, last, 1L << 32},
      {2, event_head(6, UINT32_MAX - 100 - header.size() - 11), 0},
      {1, empty_event + pack(UINT32_MAX), 0},
  };
  for (const auto& c : cases) {
    checked_machine m;
    tpm& chip = m.add<tpm>();
    chip.set_log(c.format, header, c.last);
    chip.logs[c.format].last_entry += c.displacement;
    EXPECT_EQ(install(m), "none");
    EXPECT_EQ(m.count_of("AllocatePool"), 0);
  }
}

TEST(EventLog, OnlyAFailedAllocationIsReported) {
  for (const std::string call : {"GetEventLog", "AllocatePool", "InstallConfigurationTable"}) {
    checked_machine m;
    m.add<confidential_guest>().set_log(2, header, last);
    m.fail(call, EFI_DEVICE_ERROR);
    EXPECT_EQ(install(m), "none");
    EXPECT_EQ(m.console, call == "AllocatePool" ? error("Unable to allocate memory for event log") : "");
  }
}

}  // namespace
}  // namespace velto
