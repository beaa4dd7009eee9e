/*
 * Keeps page and pool allocations in two maps and computes the UEFI memory map from them and the
 * layout whenever it is needed. The constructor installs services that find this state through
 * current(), as they cannot capture it. Successful allocations and frees raise map_key, so a key
 * from an earlier GetMemoryMap goes stale. The RAM behind the pages is mapped once per process and
 * shared by successive machines, which is why the destructor poisons whatever is still held.
 */
#include "fake/memory.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstring>

#include "fake/machine.h"

namespace velto::fake {
namespace {

// A pool request of exactly 1 MiB still succeeds. The limit applies to AllocatePool, not to
// give_pool.
constexpr uint64_t largest_pool_block = 0x100000;

// The end is exclusive.
uint64_t end_of(const EFI_MEMORY_DESCRIPTOR& piece) {
  return piece.PhysicalStart + piece.NumberOfPages * EFI_PAGE_SIZE;
}

// Free pages are poisoned, so that the sanitizer catches a stray access to them.
void set_accessible(uint64_t address, uint64_t size, bool accessible) {
  // Pages outside the real RAM can be handed out, but there is nothing behind them to fill or
  // poison.
  if (address < ram_base || address + size > ram_base + ram_size) return;
  void* bytes = reinterpret_cast<void*>(address);
  if (accessible) {
    // Unpoisoning has to come first, since the sanitizer also checks memset. The junk keeps fresh
    // pages from passing for zeroed ones.
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
    std::memset(bytes, junk, size);
  } else {
    ASAN_POISON_MEMORY_REGION(bytes, size);
  }
}

void map_ram_once() {
  static bool mapped = false;
  if (std::exchange(mapped, true)) return;
  void* wanted = reinterpret_cast<void*>(ram_base);
  // The flag refuses to replace an existing mapping. Comparing with the wanted address also
  // catches a kernel that ignores the flag and maps elsewhere.
  if (mmap(wanted, ram_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) !=
      wanted) {
    perror("mapping the fake machine's memory");
    abort();
  }
  set_accessible(ram_base, ram_size, false);
}

}  // namespace

memory::memory(EFI_BOOT_SERVICES* services) {
  map_ram_once();
  services->AllocatePages =
      fallible("AllocatePages", [](auto... arguments) { return current().ram.allocate_pages(arguments...); });
  services->FreePages =
      infallible("FreePages", [](auto... arguments) { return current().ram.free_pages(arguments...); });
  services->GetMemoryMap =
      fallible("GetMemoryMap", [](auto... arguments) { return current().ram.get_map(arguments...); });
  services->FreePool = infallible("FreePool", [](void* address) { return current().ram.free_pool(address); });
  services->AllocatePool = fallible("AllocatePool", [](EFI_MEMORY_TYPE type, uint64_t size, void** address) {
    if (size > largest_pool_block) return EFI_OUT_OF_RESOURCES;
    *address = current().ram.give_pool(std::string(size, junk), type);
    return EFI_SUCCESS;
  });
}

memory::~memory() {
  for (const auto& [address, held] : pages) set_accessible(address, held.size, false);
  for (const auto& [address, held] : pool) free(const_cast<void*>(address));
}

// The block is malloc'ed at exactly the size of its contents, so the sanitizer notices an access
// past its end.
void* memory::give_pool(const std::string& contents, EFI_MEMORY_TYPE type) {
  void* address = std::memcpy(malloc(contents.size()), contents.data(), contents.size());
  pool[address] = {contents.size(), type};
  ++map_key;
  return address;
}

EFI_STATUS memory::free_pool(void* address) {
  const auto held = pool.find(address);
  // The lookup is by start address, so a pointer into a block or a second free is rejected.
  if (held == pool.end()) return current().reject("FreePool of a block that was not handed out");
  // This is recorded, but the free still goes ahead.
  if (current().is_published(address)) current().violations.emplace_back("FreePool of a published table");
  // The contents must be copied before free releases them.
  freed_pool.push_back(bytes_at(address, held->second.size));
  pool.erase(held);
  free(address);
  ++map_key;
  return EFI_SUCCESS;
}

// Picks the highest fitting place among the free pieces, or the exact one for AllocateAddress.
// Memory is free if map() shows it as conventional.
EFI_STATUS memory::allocate_pages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, uint64_t count, uint64_t* address) {
  // Beyond this count the size in bytes would overflow.
  if (count == 0 || count > UINT64_MAX / EFI_PAGE_SIZE) return EFI_OUT_OF_RESOURCES;
  const uint64_t size = count * EFI_PAGE_SIZE;

  std::optional<uint64_t> highest;
  for (const EFI_MEMORY_DESCRIPTOR& piece : map()) {
    // A maximum address is inclusive, so the last bytes are compared and 1 is added afterwards.
    // With RAM free from 0x50000000 and a maximum of 0x500fffff, the end is 0x50100000, and two
    // pages start at 0x500fe000.
    const uint64_t end = std::min(end_of(piece) - 1, how == AllocateMaxAddress ? *address : UINT64_MAX) + 1;
    // The end can lie below the piece when the maximum does, and the unsigned subtraction would
    // then wrap. Testing that first prevents it.
    if (piece.Type != EfiConventionalMemory || end < piece.PhysicalStart || end - piece.PhysicalStart < size) continue;
    // Rounding down matters when the maximum is not the last byte of a page.
    const uint64_t start = how == AllocateAddress ? *address : (end - size) / EFI_PAGE_SIZE * EFI_PAGE_SIZE;
    if (start >= piece.PhysicalStart && start <= end - size) highest = std::max(start, highest.value_or(0));
  }
  if (!highest) return how == AllocateAddress ? EFI_NOT_FOUND : EFI_OUT_OF_RESOURCES;

  *address = *highest;
  pages[*address] = {size, type};
  set_accessible(*address, size, true);
  ++map_key;
  return EFI_SUCCESS;
}

EFI_STATUS memory::free_pages(uint64_t address, uint64_t count) {
  const uint64_t size = count * EFI_PAGE_SIZE;
  if (!is_allocated(address, size)) return current().reject("FreePages of pages that were not handed out");
  // The two bounds differ exactly when some page in the range has an entry, meaning its attributes
  // were not restored.
  if (changed_attributes.lower_bound(address) != changed_attributes.lower_bound(address + size)) {
    current().violations.emplace_back("FreePages of pages whose attributes were changed");
  }

  // The pair is copied, as erasing the entry would leave a reference dangling.
  const auto [start, whole] = *std::prev(pages.upper_bound(address));
  pages.erase(start);
  if (start < address) pages[start] = {address - start, whole.type};
  // Whatever surrounds the freed range stays allocated. Freeing the second of four pages at
  // 0x50004000 leaves one page there and two at 0x50006000.
  if (address + size < start + whole.size) pages[address + size] = {start + whole.size - address - size, whole.type};
  set_accessible(address, size, false);
  ++map_key;
  return EFI_SUCCESS;
}

// The range must lie within a single allocation. Neighbouring allocations are not joined.
bool memory::is_allocated(uint64_t address, uint64_t size) const {
  auto holder = pages.upper_bound(address);
  if (size == 0 || address % EFI_PAGE_SIZE != 0 || holder == pages.begin()) return false;
  --holder;
  // Comparing the sizes first keeps the subtraction from wrapping.
  return size <= holder->second.size && address - holder->first <= holder->second.size - size;
}

// Pages without an entry still have the fresh attributes.
uint64_t memory::attributes_at(uint64_t address) const {
  const auto changed = changed_attributes.find(address);
  return changed == changed_attributes.end() ? fresh_attributes : changed->second;
}

// Cuts each piece of the layout at the allocations inside it. A gap keeps the layout's type, while
// an allocation gets its own type and the attributes of its piece.
std::vector<EFI_MEMORY_DESCRIPTOR> memory::map() const {
  std::vector<EFI_MEMORY_DESCRIPTOR> pieces;
  for (const EFI_MEMORY_DESCRIPTOR& whole : layout) {
    uint64_t at = whole.PhysicalStart;
    const auto add_up_to = [&](uint64_t end, EFI_MEMORY_TYPE type) {
      // An allocation at the very start or end of a piece leaves no gap, so no empty descriptor is
      // added.
      if (end > at) pieces.push_back(region(at, end - at, whole.Attribute, type));
      at = end;
    };
    for (auto held = pages.lower_bound(at); held != pages.lower_bound(end_of(whole)); ++held) {
      add_up_to(held->first, whole.Type);
      add_up_to(held->first + held->second.size, held->second.type);
    }
    add_up_to(end_of(whole), whole.Type);
  }
  return pieces;
}

EFI_STATUS memory::get_map(uint64_t* size, void* buffer, uint64_t* key, uint64_t* stride, uint32_t* version) const {
  std::string bytes;
  for (const EFI_MEMORY_DESCRIPTOR& piece : false_map ? *false_map : map()) {
    std::string padded = pack(piece);
    // The stride exceeds the structure, so a caller that steps by sizeof lands in junk.
    padded.resize(descriptor_size, junk);
    bytes += padded;
  }
  // Takes the caller's capacity and stores the needed size in its place, even when the call then
  // fails. The key is written on success alone.
  const uint64_t room = std::exchange(*size, bytes.size());
  *stride = descriptor_size;
  *version = 1;
  if (!buffer || room < bytes.size()) return EFI_BUFFER_TOO_SMALL;
  // The full stated capacity is overwritten, so a caller that overstates it is caught here.
  std::memset(buffer, junk, room);
  std::memcpy(buffer, bytes.data(), bytes.size());
  *key = map_key;
  return EFI_SUCCESS;
}

}  // namespace velto::fake
