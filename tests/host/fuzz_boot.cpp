// Boots the fully equipped fake machine with one hostile input. An input's first byte says which kind the rest is.

#include <libfdt.h>
#include <sys/mman.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "fake/equipped_machine.h"
#include "fake/kernel.h"
#include "firmware/numbers.h"

namespace velto::fake {
namespace {

// Zero where the input has run out.
template <typename T>
T take(std::string* input) {
  T value{};
  input->copy(reinterpret_cast<char*>(&value), sizeof(value));
  input->erase(0, sizeof(value));
  return value;
}

// An event log comes without a length, so whatever 32-bit sizes can reach must be readable. Beyond that lies a trap.
class log_space {
 public:
  log_space() { mprotect(start_, reach, PROT_READ | PROT_WRITE); }

  char* fill(const std::string& contents) {
    std::fill_n(start_, std::exchange(used_, contents.size()), 0);
    contents.copy(start_, used_);
    return start_;
  }

 private:
  static constexpr size_t reach = (size_t{1} << 32) + 0x1000000;
  char* start_ =
      static_cast<char*>(mmap(nullptr, 4 * reach, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  size_t used_ = 0;
};

void raw_options(equipped_machine& m, std::string& input) { m.set_raw_options(input); }

void text_options(equipped_machine& m, std::string& input) {
  m.set_options(std::u16string(input.begin(), input.end()));
}

void file_sizes_and_path(equipped_machine& m, std::string& input) {
  m.own_volume.files[u"initrd"].claimed_size = take<uint64_t>(&input);
  m.own_volume.files[u"more"].claimed_size = take<uint64_t>(&input);
  if (m.provider) {
    m.provider->announced = take<uint64_t>(&input);
    m.provider->reported = take<uint64_t>(&input);
  }
  // The firmware's converter vouches that a node is as long as it says.
  input.resize(std::max<size_t>(input.size(), 4));
  input.resize(std::max<size_t>(input.size(), read_unaligned<uint16_t>(&input[2])));
  m.converter.paths[u"Disk()/tree"] = path_node(1, 1, "disk") + input;
}

void tree_file(equipped_machine& m, std::string& input) {
  m.own_volume.files[u"tree"] = {input};
  m.set_options(u"dtb=tree");
}

// The firmware vouches that its tree is as long as its header says.
void firmware_tree(equipped_machine& m, std::string& input) {
  input.resize(std::max(input.size(), sizeof(fdt_header)));
  fdt_set_totalsize(input.data(), std::min<size_t>(fdt_totalsize(input.data()), input.size()));
  m.publish(EFI_DTB_TABLE_GUID, m.ram.give_pool(input));
  m.set_options(u"x");
}

void event_logs(equipped_machine& m, std::string& input) {
  static log_space log;
  static log_space final_table;
  const uint32_t format = take<uint8_t>(&input) % 2 + 1;
  const auto last_entry = take<uint64_t>(&input);
  const auto log_size = std::min<size_t>(take<uint16_t>(&input), input.size());
  const uint64_t start = address_of(log.fill(input.substr(0, log_size)));
  *m.event_logs = {{format, {start, start + last_entry}}};
  m.publish(m.provider ? EFI_CC_FINAL_EVENTS_TABLE_GUID : EFI_TCG2_FINAL_EVENTS_TABLE_GUID,
            final_table.fill(input.substr(log_size)));
}

void payload(equipped_machine& /*m*/, std::string& input) {
  // The build vouches that the code is no larger than the kernel.
  constexpr uint32_t code_size = 0x1000;
  const uint32_t size = std::max(take<uint32_t>(&input), code_size);
  carry(input, size, code_size);
}

void memory_map(equipped_machine& m, std::string& input) {
  m.ram.descriptor_size = take<uint8_t>(&input);
  m.ram.false_map.emplace();
  while (!input.empty()) m.ram.false_map->push_back(take<EFI_MEMORY_DESCRIPTOR>(&input));
}

// Unlike a repeating pattern, this needs all of zstd's entropy coding.
std::string varied_text(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += std::to_string(i * i * i % 1000) + " is left over, ";
  return text.substr(0, size);
}

struct input_kind {
  void (*apply)(equipped_machine& m, std::string& input);
  std::string sound_example;
};

const std::vector<input_kind>& input_kinds() {
  static const std::string log = spec_id_event() + event("firmware");
  static const std::vector<input_kind> kinds = {
      {raw_options,
       bytes_of(u"a=\"\U0001f600 \u20ac\" initrd=/more dtb=Disk()/tree\n" + std::u16string(700, u'\u20ac'))},
      {text_options,
       "nokaslr quiet noinitrd \"a b\" efi=novamap,nosoftreserve,no_disable_early_pci_dma initrd=more "
       "video=efifb:mode=0x1,800x600-32,640x480-rgb,1x1-bgr,auto,list -- dtb=initrd"},
      {file_sizes_and_path, pack(0x9000UL, 0x8000UL) + path_node(4, 4, bytes_of(u"tree"))},
      {tree_file, sample_tree("file")},
      {firmware_tree, sample_tree("board")},
      {event_logs,
       pack('\1', spec_id_event().size(), static_cast<uint16_t>(log.size())) + log + final_events(1, event("late"))},
      {payload, pack(kernel_size) + compress(default_kernel())},
      {payload, pack(0x2000U) + compress(varied_text(0x2000))},
      {memory_map, pack('\x30', region(ram_base, ram_size / 2), runtime_region(0x70001000, 0x3000))},
  };
  return kinds;
}

}  // namespace

// A corpus folder, given as the last argument, starts out with a sound example of each kind.
extern "C" int LLVMFuzzerInitialize(const int* argc, char*** argv) {
  const std::filesystem::path corpus = (*argv)[*argc - 1];
  if (!is_directory(corpus)) return 0;
  for (size_t i = 0; i < 2 * input_kinds().size(); ++i) {
    for (const size_t choice : {i, i + 0x80}) {
      std::ofstream(corpus / ("sound-" + std::to_string(choice)))
          << static_cast<char>(choice) << input_kinds()[i / 2].sound_example;
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = bytes_at(data, size);
  const auto choice = take<uint8_t>(&input);
  equipped_machine m(choice % 2 == 0 ? equipped_machine::tpm_and_files : equipped_machine::guest_and_provider);
  // Leaks show only after a return, and most bad input does not stop a boot.
  if (choice >= 0x80) m.fail("ExitBootServices", EFI_DEVICE_ERROR);
  input_kinds()[choice % 0x80 / 2 % input_kinds().size()].apply(m, input);

  const std::vector<std::string> faults = m.faults_after(m.boot());
  for (const std::string& fault : faults) std::cerr << "fault: " << fault << '\n';
  if (!faults.empty()) abort();
  return 0;
}

}  // namespace velto::fake
