/*
 * Prepares what the loader consumes, a compressed kernel and device trees, and inspects what it
 * hands to the kernel. The carry functions overwrite the payload inside the test program itself,
 * so a kernel must be carried before boot() is called. Once call_without_return has recorded the
 * entry, received_property and handoff_faults read the tree, the tables and the memory blocks from
 * the current machine.
 */
#include "fake/kernel.h"

#include <libfdt.h>
#include <zstd.h>

#include "fake/machine.h"
#include "firmware/numbers.h"
#include "kernel_records.h"
#include "loader/carried_image.h"

// The carry function measures the room from compressed_payload but writes through
// writable_payload, so both must name the same bytes.
extern "C" char writable_payload[];
extern "C" uint32_t writable_code_size;

namespace velto::fake {
namespace {

// A four-byte magic number and a four-byte content size.
constexpr size_t skippable_header_size = 8;

// The address must be the start of a block, not a place inside one. Sizes are rounded up to 64
// KiB, so a kernel of 0x13000 bytes must hold exactly 0x20000.
bool holds_pages(uint64_t address, uint64_t size, EFI_MEMORY_TYPE type) {
  const auto held = current().ram.pages.find(address);
  return address % 0x10000 == 0 && held != current().ram.pages.end() &&
         held->second == block{round_up(size, 0x10000), type};
}

// Device tree numbers are big-endian, hence the conversions. The descriptors begin 40 bytes into
// the snapshot, after its header.
bool chosen_describes(const memory_map_snapshot& map) {
  const auto holds = [](const char* name, auto value) { return received_property("/chosen", name) == pack(value); };
  return holds("velto,uefi-system-table", cpu_to_fdt64(address_of(&current().system_table))) &&
         holds("velto,uefi-mmap-start", cpu_to_fdt64(address_of(&map) + 40)) &&
         holds("velto,uefi-mmap-size", cpu_to_fdt32(map.memory_map_size)) &&
         holds("velto,uefi-mmap-desc-size", cpu_to_fdt32(current().ram.descriptor_size)) &&
         holds("velto,uefi-mmap-desc-ver", cpu_to_fdt32(1));
}

}  // namespace

const std::string& default_kernel() {
  static const std::string kernel = pattern(kernel_size);
  return kernel;
}

// The buffer starts at the worst-case size, so the frame fits in one call, and is then cut to the
// length actually written.
std::string compress(const std::string& bytes) {
  const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> encoder(ZSTD_createCCtx(), ZSTD_freeCCtx);
  ZSTD_CCtx_setParameter(encoder.get(), ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(encoder.get(), ZSTD_c_contentSizeFlag, 0);
  std::string frame(ZSTD_compressBound(bytes.size()), '\0');
  frame.resize(ZSTD_compress2(encoder.get(), frame.data(), frame.size(), bytes.data(), bytes.size()));
  return frame;
}

// The size includes the header and must be at least 8: a size of 100 gives 92 bytes of content.
std::string skippable_frame(size_t size) {
  const auto content_size = static_cast<uint32_t>(size - skippable_header_size);
  return pack(uint32_t{ZSTD_MAGIC_SKIPPABLE_START}, content_size) + std::string(content_size, '\0');
}

// The distance from the payload to its trailer is fixed at link time, so a skippable frame takes up the slack.
void carry(const std::string& payload, uint32_t size, uint32_t code_size) {
  const size_t room = address_of(payload_size_trailer) - address_of(compressed_payload);
  // With room for 1000 bytes and a payload of 600, the skippable frame takes 400, and the kernel
  // size lands at offset 1000, exactly on the trailer. The payload must leave at least 8 bytes for
  // the frame's header.
  const std::string bytes = skippable_frame(room - payload.size()) + payload + pack(size);
  bytes.copy(writable_payload, bytes.size());
  writable_code_size = code_size;
}

void carry_default_kernel() {
  // Compressed once and kept, because the constructor of every machine carries this kernel.
  static const std::string payload = compress(default_kernel());
  carry(payload);
}

std::string sample_tree(const std::string& model) {
  std::string bytes(1024, '\0');
  void* tree = bytes.data();
  fdt_create_empty_tree(tree, static_cast<int>(bytes.size()));
  fdt_add_mem_rsv(tree, 0x1000, 0x1000);
  fdt_add_mem_rsv(tree, 0x8000, 0x2000);
  fdt_setprop(tree, 0, "model", model.data(), static_cast<int>(model.size()));
  const int chosen = fdt_add_subnode(tree, 0, "chosen");
  for (const char* name : {"bootargs", "kaslr-seed", "stdout-path"}) fdt_setprop(tree, chosen, name, "old", 3);
  // The tree is built in a roomy buffer; packing it first makes fdt_totalsize the length that is
  // really used.
  fdt_pack(tree);
  bytes.resize(fdt_totalsize(tree));
  return bytes;
}

// The tree's address arrives in x0. A missing node or property gives nullopt, but value() throws
// if no kernel was entered.
std::optional<std::string> received_property(const char* path, const char* name) {
  const void* tree = pointer_to(current().entered.value().arguments[0]);
  int size = 0;
  const void* value = fdt_getprop(tree, fdt_path_offset(tree, path), name, &size);
  return value ? std::optional(bytes_at(value, size)) : std::nullopt;
}

std::vector<std::string> handoff_faults() {
  const machine& host = current();
  const auto* map = static_cast<const memory_map_snapshot*>(host.table(VELTO_EXIT_MEMMAP_TABLE_GUID));
  // The checks below dereference both, so nothing more can be said without them.
  if (!host.entered || !map) return {"no kernel was entered, or without an exit map"};
  const auto [tree, x1, x2, x3] = host.entered->arguments;

  std::vector<std::string> faults;
  const auto require = [&](bool condition, const char* fault) {
    if (!condition) faults.emplace_back(fault);
  };
  require(!host.system_table.BootServices, "boot services are still there");
  require(x1 == 0 && x2 == 0 && x3 == 0, "x1 to x3 are not zero");
  require(holds_pages(host.entered->address, read_unaligned<uint32_t>(payload_size_trailer), EfiLoaderCode),
          "the entry point does not start the kernel's block");
  require(host.count_of("IC IALLUIS") == 1, "the instruction cache was not invalidated");
  require(holds_pages(tree, 0x200000, EfiLoaderData), "the tree has no block of its own");
  require(fdt_num_mem_rsv(pointer_to(tree)) == 0, "the tree has memory reservations");
  require(chosen_describes(*map), "/chosen does not describe the firmware's tables");
  // Publishing a table changes the map key, so equal keys show that no such change came after the
  // map was taken.
  require(map->map_key == host.ram.map_key && map->memory_map_size <= map->buffer_size, "the exit map is not the last");
  require(host.ram.pool.at(map) == block{40 + map->buffer_size, EfiACPIReclaimMemory}, "the exit map is misplaced");
  require(host.open_objects.empty(), "a file or an event is still open");
  return faults;
}

}  // namespace velto::fake
