// The stand-in kernel: it tells what the loader handed it, checks that, gives a verdict and powers off.

#include <libfdt.h>

#include "checks.h"
#include "firmware/format.h"
#include "firmware/numbers.h"
#include "firmware/strings.h"
#include "firmware/system_table.h"

namespace velto {
namespace {

constexpr uint64_t system_table_signature = 0x5453595320494249;      // "IBI SYST"
constexpr uint64_t runtime_services_signature = 0x56524553544e5552;  // "RUNTSERV"
constexpr uint64_t kernel_alignment = 0x10000;

struct kernel_header {
  uint32_t branch;
  uint32_t crc;
  uint64_t size;
};

// The memory map as /chosen describes it.
struct {
  uint64_t start;
  uint64_t size;
  uint64_t stride;
  uint64_t version;

  uint64_t count() const { return size / stride; }
  const EFI_MEMORY_DESCRIPTOR& operator[](uint64_t i) const {
    return *pointer_to<EFI_MEMORY_DESCRIPTOR>(start + i * stride);
  }
} exit_map;

const EFI_SYSTEM_TABLE* system_table;
unsigned broken_promises;

uint64_t size_of(const EFI_MEMORY_DESCRIPTOR& region) { return region.NumberOfPages * EFI_PAGE_SIZE; }
bool is_runtime(const EFI_MEMORY_DESCRIPTOR& region) { return (region.Attribute & EFI_MEMORY_RUNTIME) != 0; }

const EFI_MEMORY_DESCRIPTOR* region_at(uint64_t address) {
  for (uint64_t i = 0; i < exit_map.count(); ++i) {
    if (address - exit_map[i].PhysicalStart < size_of(exit_map[i])) return &exit_map[i];
  }
  return nullptr;
}

// After SetVirtualAddressMap the system table holds virtual pointers, while this program still runs on physical ones.
template <typename T>
T* to_physical(T* pointer) {
  for (uint64_t i = 0; i < exit_map.count(); ++i) {
    const EFI_MEMORY_DESCRIPTOR& region = exit_map[i];
    const uint64_t offset = address_of(pointer) - region.VirtualStart;
    if (is_runtime(region) && offset < size_of(region)) return pointer_to<T>(region.PhysicalStart + offset);
  }
  return pointer;
}

uint64_t read_number(const void* tree, int node, const char* name, int size) {
  int length = 0;
  const void* value = fdt_getprop(tree, node, name, &length);
  if (!check(value && length == size, name)) return 0;
  return size == 8 ? fdt64_ld(static_cast<const fdt64_t*>(value)) : fdt32_ld(static_cast<const fdt32_t*>(value));
}

// False when too little was found to go on.
bool read_device_tree(const void* tree) {
  if (!check(fdt_check_header(tree) == 0, "x0 points at a device tree")) return false;
  unsigned nodes = 0;
  for (int node = 0; node >= 0; node = fdt_next_node(tree, node, nullptr)) ++nodes;
  print("tree: %u nodes, %u bytes at 0x%lx\n", nodes, fdt_totalsize(tree), address_of(tree));
  check(fdt_num_mem_rsv(tree) == 0, "the tree has no memory reservations");
  check(fdt_totalsize(tree) == fdt_off_dt_strings(tree) + fdt_size_dt_strings(tree), "the tree is packed");

  const int chosen = fdt_path_offset(tree, "/chosen");
  const auto* bootargs = static_cast<const char*>(fdt_getprop(tree, chosen, "bootargs", nullptr));
  print("bootargs: %s\n", bootargs ? bootargs : "none");
  int seed_length = 0;
  print("kaslr-seed: %d bytes\n", fdt_getprop(tree, chosen, "kaslr-seed", &seed_length) ? seed_length : 0);

  system_table = pointer_to<EFI_SYSTEM_TABLE>(read_number(tree, chosen, "velto,uefi-system-table", 8));
  exit_map.start = read_number(tree, chosen, "velto,uefi-mmap-start", 8);
  exit_map.size = read_number(tree, chosen, "velto,uefi-mmap-size", 4);
  exit_map.stride = read_number(tree, chosen, "velto,uefi-mmap-desc-size", 4);
  exit_map.version = read_number(tree, chosen, "velto,uefi-mmap-desc-ver", 4);
  return check(system_table && system_table->Hdr.Signature == system_table_signature,
               "/chosen names the system table") &&
         check(exit_map.start != UINT64_MAX && exit_map.stride >= sizeof(EFI_MEMORY_DESCRIPTOR), "/chosen names a map");
}

void check_firmware() {
  print("firmware: %ls, boot services %s\n", as_ls(to_physical(system_table->FirmwareVendor)),
        system_table->BootServices ? "still there" : "gone");
  check(!system_table->BootServices && !system_table->ConOut, "boot services have ended");
}

void check_exit_map() {
  print("memory map: %lu descriptors of %lu bytes, version %lu\n", exit_map.count(), exit_map.stride, exit_map.version);
  const auto* table = static_cast<const memory_map_snapshot*>(find_table(VELTO_EXIT_MEMMAP_TABLE_GUID));
  if (!check(table, "the exit map is published")) return;
  check(address_of(table->descriptors) == exit_map.start && table->memory_map_size == exit_map.size &&
            table->descriptor_size == exit_map.stride && table->descriptor_version == exit_map.version,
        "/chosen and the table describe the same map");
  check(table->memory_map_size <= table->buffer_size, "the map fits its buffer");
  check(lies_in(EfiACPIReclaimMemory, table, sizeof(*table) + table->buffer_size), "the map is in ACPI-reclaim memory");
}

void check_runtime_regions() {
  unsigned regions = 0;
  unsigned moved = 0;
  for (uint64_t i = 0; i < exit_map.count(); ++i) {
    const EFI_MEMORY_DESCRIPTOR& region = exit_map[i];
    if (!is_runtime(region)) continue;
    ++regions;
    moved += region.VirtualStart != region.PhysicalStart;
    check((region.VirtualStart - region.PhysicalStart) % 0x10000 == 0, "a runtime region keeps its offset in 64 KiB");
  }
  const EFI_RUNTIME_SERVICES* services = to_physical(system_table->RuntimeServices);
  const bool switched = services != system_table->RuntimeServices;
  print("runtime: %u regions at %s addresses\n", regions, switched ? "virtual" : "physical");
  check(moved == (switched ? regions : 0), "the map's addresses are the ones that the firmware uses");
  check(services->Hdr.Signature == runtime_services_signature, "the runtime services are where the map says");
}

void check_memreserve() {
  const auto* head = static_cast<const memreserve_head*>(find_table(VELTO_MEMRESERVE_CONFIG_TABLE_GUID));
  if (!check(head, "the reservation list is published")) return;
  print("reservation list: at 0x%lx\n", address_of(head));
  check(head->words[0] == 0 && head->words[1] == 0 && head->link == 0, "the reservation list is empty");
  check(lies_in(EfiLoaderData, head, sizeof(*head)), "the reservation list is in loader data");
}

}  // namespace

bool check(bool condition, const char* promise) {
  if (!condition) {
    print("BROKEN: %s\n", promise);
    ++broken_promises;
  }
  return condition;
}

[[gnu::target("crc")]] uint32_t crc32_of(const void* bytes, uint64_t size) {
  uint32_t crc = UINT32_MAX;
  for (uint64_t i = 0; i < size; ++i) crc = __builtin_arm_crc32b(crc, static_cast<const uint8_t*>(bytes)[i]);
  return ~crc;
}

bool lies_in(EFI_MEMORY_TYPE type, const void* bytes, uint64_t size) {
  for (uint64_t at = address_of(bytes); at < address_of(bytes) + size;) {
    const EFI_MEMORY_DESCRIPTOR* region = region_at(at);
    if (!region || region->Type != type) return false;
    at = region->PhysicalStart + size_of(*region);
  }
  return true;
}

void* find_table(const EFI_GUID& guid) {
  const EFI_CONFIGURATION_TABLE* tables = to_physical(system_table->ConfigurationTable);
  for (uint64_t i = 0; i < system_table->NumberOfTableEntries; ++i) {
    if (memcmp(&tables[i].VendorGuid, &guid, sizeof(guid)) == 0) return tables[i].VendorTable;
  }
  return nullptr;
}

extern "C" void stand_in_main(const void* tree, uint64_t x1, uint64_t x2, uint64_t x3, const kernel_header* self) {
  const uint64_t nanoseconds = stopwatch_nanoseconds();
  const uint32_t crc = crc32_of(self + 1, self->size - sizeof(*self));  // before any global is written

  // A table without boot services makes the borrowed memmove and memset do their own work.
  static EFI_SYSTEM_TABLE no_firmware;
  firmware_system_table = &no_firmware;

  print("\nThis is the stand-in kernel.\n");
  print("stopwatch: %lu ns\n", nanoseconds);
  print("kernel: %lu bytes at 0x%lx, crc32 %08x\n", self->size, address_of(self), crc);
  print("arguments: 0x%lx, %lu, %lu, %lu\n", address_of(tree), x1, x2, x3);
  check(crc == self->crc, "the kernel's bytes are the ones that were packed");
  check(address_of(self) % kernel_alignment == 0, "the kernel is aligned to 64 KiB");
  check(x1 == 0 && x2 == 0 && x3 == 0, "x1 to x3 are zero");

  if (read_device_tree(tree)) {
    check(lies_in(EfiLoaderCode, self, self->size), "the kernel is in loader code");
    check(lies_in(EfiLoaderData, tree, 0x200000), "the tree has 2 MiB of loader data");
    check_firmware();
    check_exit_map();
    check_runtime_regions();
    check_memreserve();
    check_initrd();
    check_event_log();
    check_seed();
    check_display();
  }

  print("verdict: %s\n", broken_promises == 0 ? "good" : "bad");
  power_off();
}

}  // namespace velto
