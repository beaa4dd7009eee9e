/*
 * Plays the firmware and the processor for the loader, recording calls and violations as it goes.
 * The constructor fills the service tables with callbacks that find their state through current(),
 * resets the loader's globals and carries a default kernel. A test then arranges devices, options
 * and failures and either calls loader functions directly or runs boot(). From there the loader
 * calls back into the fake until it returns an error or jumps to the kernel, which brings control
 * back to boot() by longjmp.
 */
#include "fake/machine.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "display/video_option.h"
#include "fake/kernel.h"
#include "firmware/log.h"
#include "firmware/processor.h"
#include "firmware/system_table.h"
#include "inputs/volume.h"
#include "kernel_records.h"
#include "loader/entry.h"
#include "option_flags.h"

namespace velto::fake {
namespace {

// The machine constructed last. The service callbacks are plain function pointers without a
// context, so this is how they find their state.
machine* the_machine;
std::jmp_buf kernel_entered;

// These globals outlive a machine, so without the reset the options parsed in one test would
// affect the next.
void reset_loader_globals() {
  kaslr_off = soft_reserve_off = initrd_off = virtual_map_off = pci_dma_stop_at_exit = 0;
  console_log_threshold = log_threshold_default;
  devpath_text_protocol_cache = nullptr;
  graphics_request = {};
}

// Protocols are keyed by the GUID's raw bytes. The device must not be null; HandleProtocol checks
// that beforehand.
void* protocol_on(EFI_HANDLE device, const EFI_GUID* guid) {
  const auto& protocols = static_cast<handle*>(device)->protocols;
  const auto found = protocols.find(pack(*guid));
  return found == protocols.end() ? nullptr : found->second;
}

std::vector<handle*> handles_with(const EFI_GUID* guid) {
  std::vector<handle*> found;
  for (handle& candidate : current().handles) {
    if (protocol_on(&candidate, guid)) found.push_back(&candidate);
  }
  return found;
}

}  // namespace

machine& current() { return *the_machine; }

machine::machine() {
  the_machine = this;
  system_table.BootServices = &boot_services_;
  system_table.RuntimeServices = &runtime_services_;
  provide_console();
  provide_events();
  provide_protocol_lookup();
  provide_variables();
  provide_exit();

  // There is no status to return, so a call after the exit is noted and then carried out. Null
  // pointers are not valid for memmove even with size 0, hence the test.
  boot_services_.CopyMem = [](void* to, const void* from, uint64_t size) {
    if (!current().system_table.BootServices) current().violations.emplace_back("CopyMem after the exit");
    if (size != 0) std::memmove(to, from, size);
  };
  boot_services_.SetMem = [](void* to, uint64_t size, uint8_t value) {
    if (!current().system_table.BootServices) current().violations.emplace_back("SetMem after the exit");
    if (size != 0) std::memset(to, value, size);
  };
  boot_services_.InstallConfigurationTable =
      fallible("InstallConfigurationTable", [](const EFI_GUID* guid, void* table) {
        if (!table && !current().table(*guid)) return current().reject("withdrawal of a table that is not published");
        current().publish(*guid, table);
        return EFI_SUCCESS;
      });

  // Set here so that tests can call loader functions without boot(), which clears it again and
  // leaves it to the loader's entry to set.
  firmware_system_table = &system_table;
  reset_loader_globals();
  carry_default_kernel();
}

void machine::provide_console() {
  system_table.ConOut = &output_;
  output_.OutputString = [](EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const char16_t* text) {
    // The raw text of each write is kept in console_writes, while console drops carriage returns
    // and shows units outside ASCII as '?'. "a\r\n" thus becomes "a\n".
    for (const char16_t unit : current().console_writes.emplace_back(text)) {
      if (unit != '\r') current().console += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return EFI_SUCCESS;
  };

  system_table.ConIn = &input_;
  // An address serves as the event. It just has to differ from the timer's, so that WaitForEvent
  // can tell them apart.
  input_.WaitForKey = &input_;
  input_.ReadKeyStroke = fallible("ReadKeyStroke", [](EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, EFI_INPUT_KEY* key) {
    // Reading consumes the key, so a second read reports that none is ready.
    if (!current().pressed_key) return EFI_NOT_READY;
    *key = {0, *std::exchange(current().pressed_key, {})};
    return EFI_SUCCESS;
  });
}

// One timer at a time is all that the loader needs.
void machine::provide_events() {
  // The timer's event is the address of timer_ticks. Creating another one before the first is
  // closed finds it already in open_objects and is rejected.
  boot_services_.CreateEvent =
      fallible("CreateEvent", [](uint32_t type, uint64_t, void* notify, void*, EFI_EVENT* event) {
        *event = &current().timer_ticks;
        const bool first = current().open_objects.insert(*event).second;
        return first && type == 0x80000000 && !notify ? EFI_SUCCESS
                                                      : current().reject("CreateEvent of no single plain timer");
      });
  boot_services_.SetTimer = fallible("SetTimer", [](EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t ticks) {
    if (!current().open_objects.contains(event) || type != 2) return current().reject("SetTimer of no relative timer");
    current().timer_ticks = ticks;
    return EFI_SUCCESS;
  });
  // No time passes: a pressed key is signalled at once, otherwise the timer is. If the signalled
  // event is not in the list, as when waiting for just the key with none pressed, the index equals
  // the count and the wait is rejected.
  boot_services_.WaitForEvent = fallible("WaitForEvent", [](uint64_t count, EFI_EVENT* events, uint64_t* index) {
    EFI_EVENT signalled = current().pressed_key ? current().input_.WaitForKey : &current().timer_ticks;
    *index = std::find(events, events + count, signalled) - events;
    return *index < count ? EFI_SUCCESS : current().reject("WaitForEvent that would never end");
  });
  boot_services_.CloseEvent = infallible("CloseEvent", [](EFI_EVENT event) {
    return current().open_objects.erase(event) != 0 ? EFI_SUCCESS : current().reject("CloseEvent of no open event");
  });
  boot_services_.Stall = infallible("Stall", [](uint64_t microseconds) {
    current().stalled_microseconds += microseconds;
    return EFI_SUCCESS;
  });
}

void machine::provide_protocol_lookup() {
  boot_services_.HandleProtocol =
      fallible("HandleProtocol", [](EFI_HANDLE device, const EFI_GUID* guid, void** protocol) {
        if (!device) return EFI_INVALID_PARAMETER;
        *protocol = protocol_on(device, guid);
        return *protocol ? EFI_SUCCESS : EFI_UNSUPPORTED;
      });
  boot_services_.LocateProtocol = fallible("LocateProtocol", [](const EFI_GUID* guid, void*, void** protocol) {
    const std::vector<handle*> found = handles_with(guid);
    *protocol = found.empty() ? nullptr : protocol_on(found.front(), guid);
    return *protocol ? EFI_SUCCESS : EFI_NOT_FOUND;
  });
  // Search type 2 is by protocol. The list is a pool block that the caller must free.
  boot_services_.LocateHandleBuffer =
      fallible("LocateHandleBuffer", [](auto how, auto* guid, void*, uint64_t* count, auto** list) {
        const std::vector<handle*> found = handles_with(guid);
        if (how != 2 || found.empty()) return EFI_NOT_FOUND;
        *count = found.size();
        *list = static_cast<EFI_HANDLE*>(current().ram.give_pool(bytes_at(found.data(), *count * sizeof(EFI_HANDLE))));
        return EFI_SUCCESS;
      });
  // The first handle whose path is a prefix wins, even if a later one matches more. Handles
  // without a path are skipped because an empty prefix would match everything. On success the
  // caller's path is advanced past the matched part.
  boot_services_.LocateDevicePath =
      fallible("LocateDevicePath", [](const EFI_GUID* guid, auto** path, EFI_HANDLE* device) {
        const char* nodes = reinterpret_cast<const char*>(*path);
        for (handle* candidate : handles_with(guid)) {
          const std::string& prefix = candidate->device_path;
          if (prefix.empty() || !std::equal(prefix.begin(), prefix.end(), nodes, std::equal_to())) continue;
          *path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(nodes + prefix.size());
          *device = candidate;
          return EFI_SUCCESS;
        }
        return EFI_NOT_FOUND;
      });
}

void machine::provide_variables() {
  runtime_services_.GetVariable =
      fallible("GetVariable", [](auto* name, auto* vendor, uint32_t* attributes, uint64_t* size, void* data) {
        const auto found = current().variables.find(variable_key(name, *vendor));
        if (found == current().variables.end()) return EFI_NOT_FOUND;
        const variable& stored = found->second;
        // The size is replaced by the stored one in either case. For six stored bytes, a first
        // call with size 0 returns EFI_BUFFER_TOO_SMALL and size 6, and a second call with that
        // size gets the data.
        if (std::exchange(*size, stored.data.size()) < stored.data.size()) return EFI_BUFFER_TOO_SMALL;
        if (attributes) *attributes = stored.attributes;
        stored.data.copy(static_cast<char*>(data), *size);
        return EFI_SUCCESS;
      });
  runtime_services_.SetVariable =
      fallible("SetVariable", [](auto* name, auto* vendor, uint32_t attributes, uint64_t size, void*) {
        if (attributes != 0 || size != 0) return current().reject("SetVariable other than to delete");
        return current().variables.erase(variable_key(name, *vendor)) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
      });
}

void machine::provide_exit() {
  boot_services_.ExitBootServices = fallible("ExitBootServices", [](EFI_HANDLE image, uint64_t key) {
    if (image != current().image_handle) return current().reject("ExitBootServices for another image");
    // A stale key is no violation, because a loader may fetch a new map and try again. Success
    // takes away the boot services and the console, as the real exit does.
    if (key != current().ram.map_key) return EFI_INVALID_PARAMETER;
    current().system_table.BootServices = nullptr;
    current().system_table.ConIn = nullptr;
    current().system_table.ConOut = nullptr;
    return EFI_SUCCESS;
  });
  runtime_services_.SetVirtualAddressMap =
      fallible("SetVirtualAddressMap", [](uint64_t size, uint64_t descriptor_size, uint32_t version, void* map) {
        if (current().system_table.BootServices) return current().reject("SetVirtualAddressMap before the exit");
        current().virtual_map = {bytes_at(map, size), descriptor_size, version};
        return EFI_SUCCESS;
      });
}

// The call is recorded before its outcome is known, so count_of includes failed calls. After the
// exit, SetVirtualAddressMap is the one call let through.
EFI_STATUS machine::begin_call(const std::string& call, bool can_fail) {
  calls.push_back(call);
  if (!system_table.BootServices && call != "SetVirtualAddressMap") return reject(call + " after the exit");
  if (!can_fail) return EFI_SUCCESS;

  EFI_STATUS status = EFI_SUCCESS;
  // All saboteurs run even after one has failed the call, since they keep counts and may have
  // actions to perform. The maximum picks a failure over success because EFI_SUCCESS is 0.
  for (const auto& saboteur : saboteurs) status = std::max(status, saboteur(call));
  return status;
}

size_t machine::count_of(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

EFI_STATUS machine::reject(const std::string& violation) {
  violations.push_back(violation);
  return EFI_INVALID_PARAMETER;
}

// With nth 0, all calls of that name fail; otherwise just the nth does, counted from 1 and from
// the moment this was set up.
void machine::fail(const std::string& call, EFI_STATUS status, size_t nth) {
  saboteurs.emplace_back([=, seen = size_t{0}](const std::string& made) mutable {
    return made == call && (nth == 0 || ++seen == nth) ? status : EFI_SUCCESS;
  });
}

// The action runs before the call takes effect, and the call itself is not made to fail. Counting
// starts at 1, so nth 0 would never fire.
void machine::before(const std::string& call, size_t nth, const std::function<void()>& action) {
  saboteurs.emplace_back([=, seen = size_t{0}](const std::string& made) mutable {
    if (made == call && ++seen == nth) action();
    return EFI_SUCCESS;
  });
}

// A null table withdraws the entry. The system table is updated each time because the vector may
// have moved, and the new map key makes a memory map taken earlier stale, as an allocation would.
void machine::publish(const EFI_GUID& guid, void* table) {
  std::erase_if(tables_, [&](const EFI_CONFIGURATION_TABLE& entry) { return pack(entry.VendorGuid) == pack(guid); });
  if (table) tables_.push_back({guid, table});
  system_table.ConfigurationTable = tables_.data();
  system_table.NumberOfTableEntries = tables_.size();
  ++ram.map_key;
}

void* machine::table(const EFI_GUID& guid) const {
  for (const EFI_CONFIGURATION_TABLE& entry : tables_) {
    if (pack(entry.VendorGuid) == pack(guid)) return entry.VendorTable;
  }
  return nullptr;
}

bool machine::is_published(const void* table) const {
  return std::any_of(tables_.begin(), tables_.end(), [&](const auto& entry) { return entry.VendorTable == table; });
}

// The junk byte in front puts the options at an odd address, so code that assumes aligned UTF-16
// can be caught. The size is in bytes, and no terminator is added.
void machine::set_raw_options(const std::string& bytes) {
  options_ = std::vector<char>(1 + bytes.size(), junk);
  bytes.copy(options_.data() + 1, bytes.size());
  loaded_image.LoadOptions = options_.data() + 1;
  loaded_image.LoadOptionsSize = bytes.size();
}

EFI_STATUS machine::boot() {
  // The first pass gets 0 and goes on into the loader. The jump to the kernel comes back here with
  // 1, which counts as a successful boot; a loader that returns success by itself has broken the
  // rules.
  if (setjmp(kernel_entered) != 0) return EFI_SUCCESS;
  firmware_system_table = nullptr;
  const EFI_STATUS status = efi_loader_entry(image_handle, &system_table);
  return status != EFI_SUCCESS ? status : reject("the loader returned success");
}

// Pool blocks that are published as tables, and the pages of the published initrd, are meant to
// remain and are not counted.
std::vector<std::string> machine::leaks() const {
  std::vector<std::string> found(open_objects.size(), "an open file or event");
  for (const auto& [address, held] : ram.pool) {
    if (!is_published(address)) found.push_back(std::to_string(held.size) + " bytes of pool");
  }
  const auto* initrd = static_cast<const initrd_record*>(table(VELTO_EFI_INITRD_MEDIA_GUID));
  for (const auto& [address, held] : ram.pages) {
    if (!initrd || address != initrd->initrd_base) found.push_back(std::to_string(held.size) + " bytes of pages");
  }
  return found;
}

}  // namespace velto::fake

// The processor: it records instead of acting.
namespace velto {

using fake::current;

uint64_t read_cache_type_register() { return current().cache_type; }
uint64_t read_cache_level_id_register() { return current().cache_level_id; }

// A run of cleaned lines appears as one entry in calls, which keeps the order of barriers easy to
// compare; the addresses are all kept in cleaned_lines.
void clean_and_invalidate_data_line(uint64_t address) {
  if (current().calls.empty() || current().calls.back() != "DC CIVAC") current().calls.emplace_back("DC CIVAC");
  current().cleaned_lines.push_back(address);
}

void invalidate_instruction_caches() { current().calls.emplace_back("IC IALLUIS"); }
void system_data_barrier() { current().calls.emplace_back("DSB SY"); }
void inner_shareable_data_barrier() { current().calls.emplace_back("DSB ISH"); }
void instruction_barrier() { current().calls.emplace_back("ISB"); }

// Like the real jump, this leaves the loader's frames behind without running their destructors.
void call_without_return(uint64_t entry, uint64_t x0, uint64_t x1, uint64_t x2, uint64_t x3) {
  // The entry is recorded first, since nothing after the jump would run. The jump needs boot() to
  // be still active further up the stack.
  current().entered = {entry, {x0, x1, x2, x3}};
  std::longjmp(fake::kernel_entered, 1);
}

}  // namespace velto
