// A strict UEFI firmware for the loader's sources to run on. One exists at a time, and making it resets the loader.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "fake/bytes.h"
#include "fake/memory.h"

namespace velto::fake {

struct handle {
  std::map<std::string, void*> protocols;  // by the GUID's bytes
  std::string device_path;                 // its nodes, without an end node
};

struct variable {
  std::string data;
  uint32_t attributes = 0;
};

struct kernel_entry {
  uint64_t address;
  std::array<uint64_t, 4> arguments;
};

struct virtual_map_call {
  std::string descriptors;
  uint64_t descriptor_size;
  uint32_t version;
};

class machine {
  // Ahead of the public members, which are built on them.
  EFI_BOOT_SERVICES boot_services_{};
  EFI_RUNTIME_SERVICES runtime_services_{};
  std::vector<std::shared_ptr<void>> devices_;

 public:
  machine();
  machine(const machine&) = delete;

  EFI_SYSTEM_TABLE system_table{};
  memory ram{&boot_services_};

  // Every call and processor instruction by name, but for console output, CopyMem and SetMem.
  std::vector<std::string> calls;
  size_t count_of(const std::string& call) const;
  // What no firmware would tolerate. It must stay empty.
  std::vector<std::string> violations;
  EFI_STATUS reject(const std::string& violation);

  // Asked before every call that can fail, which then fails with any other answer than EFI_SUCCESS.
  std::vector<std::function<EFI_STATUS(const std::string& call)>> saboteurs;
  // From now on the nth such call fails, or every one.
  void fail(const std::string& call, EFI_STATUS status, size_t nth = 0);
  // Changes the machine just before the nth such call from now.
  void before(const std::string& call, size_t nth, const std::function<void()>& action);

  // The console's text without its CRs, and the calls that wrote it.
  std::string console;
  std::vector<std::u16string> console_writes;
  std::optional<char16_t> pressed_key;
  uint64_t timer_ticks = 0;
  uint64_t stalled_microseconds = 0;

  void publish(const EFI_GUID& guid, void* table);
  void* table(const EFI_GUID& guid) const;
  bool is_published(const void* table) const;

  std::map<std::string, variable> variables;  // by variable_key
  static std::string variable_key(std::u16string_view name, const EFI_GUID& vendor) {
    return pack(vendor) + bytes_of(name);
  }

  std::deque<handle> handles;
  // Plugs a device in, on a handle of its own.
  template <typename Device, typename... Arguments>
  Device& add(Arguments&&... arguments) {
    auto device = std::make_shared<Device>(std::forward<Arguments>(arguments)...);
    devices_.push_back(device);
    handles.emplace_back().protocols[pack(Device::guid)] = device.get();
    return *device;
  }

  EFI_LOADED_IMAGE_PROTOCOL& loaded_image = add<EFI_LOADED_IMAGE_PROTOCOL>();
  EFI_HANDLE image_handle = &handles.front();
  // Unterminated, at an odd address, and ending where their block ends.
  void set_options(std::u16string_view options) { set_raw_options(bytes_of(options)); }
  void set_raw_options(const std::string& bytes);

  uint64_t cache_type = 0x8444c004;      // no IDC, 64-byte lines
  uint64_t cache_level_id = 0x0a200023;  // LoUU 1, LoC 2, LoUIS 1
  std::vector<uint64_t> cleaned_lines;

  std::optional<virtual_map_call> virtual_map;
  std::optional<kernel_entry> entered;
  // Starts the loader. EFI_SUCCESS stands for a kernel that was entered.
  EFI_STATUS boot();

  // Events and files that have not been closed.
  std::set<const void*> open_objects;
  // Whatever is still allocated or open, but for published tables and the initrd that one of them names.
  std::vector<std::string> leaks() const;

  // For the services: logs the call, and gives the failure that it has to report, if any.
  EFI_STATUS begin_call(const std::string& call, bool can_fail);

 private:
  void provide_console();
  void provide_events();
  void provide_protocol_lookup();
  void provide_variables();
  void provide_exit();

  EFI_SIMPLE_TEXT_INPUT_PROTOCOL input_{};
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL output_{};
  std::vector<EFI_CONFIGURATION_TABLE> tables_;
  std::vector<char> options_;
};

machine& current();

// Turn a lambda without captures into a firmware service of that name.
template <bool CanFail, typename Body>
auto service(const char* name, Body /*body*/) {
  static const char* call;
  call = name;
  return [](auto... arguments) -> EFI_STATUS {
    const EFI_STATUS status = current().begin_call(call, CanFail);
    return status != EFI_SUCCESS ? status : Body{}(arguments...);
  };
}
auto fallible(const char* name, auto body) { return service<true>(name, body); }
auto infallible(const char* name, auto body) { return service<false>(name, body); }

}  // namespace velto::fake
