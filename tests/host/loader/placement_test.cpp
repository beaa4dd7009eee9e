/*
 * Checks how efi_alloc_pages_randomized turns a memory map and a 32-bit seed into one address.
 * Tests write the map into ram.layout, make the call and compare the address, the status and the
 * allocations made. All usable regions are counted together as one row of slots, in map order, and
 * the seed picks a position in that row.
 */
#include "loader/placement.h"

#include "checked_machine.h"
#include "firmware/pages.h"
#include "option_flags.h"

namespace velto {
namespace {

constexpr uint64_t unit = 0x10000;
constexpr uint32_t last = UINT32_MAX;

// The slot index is seed * slots / 2^32, rounded down. With three slots, 0x55555555 gives 0 and
// 0x55555556 gives 1. In "across regions" there are 1 + 3 slots, so 0x80000000 gives index 2, the
// second slot of plain, at 17 units.
TEST(Placement, ChoosesTheSlotThatTheSeedScalesTo) {
  const auto plain = region(16 * unit, 4 * unit);  // three slots
  const struct {
    const char* what;
    std::vector<EFI_MEMORY_DESCRIPTOR> map;
    uint32_t seed;
    uint64_t address;  // 0: no room
    // An alignment of 0 still means steps of 64 KiB. The size of unit + 1 needs two units, which
    // is why four units hold three slots. The maximum applies to the end of the block: from 18
    // units it would reach 20 * unit - 1, one byte too far, so 17 is the last start.
    uint64_t alignment = 0, minimum = 0, maximum = alloc_address_limit, size = unit + 1;
  } cases[] = {
      {"first", {plain}, 0x55555555, 16 * unit},
      {"middle", {plain}, 0x55555556, 17 * unit},
      {"last", {plain}, last, 18 * unit},
      {"map order", {region(64 * unit, 2 * unit), plain}, 0, 64 * unit},
      {"across regions", {region(64 * unit, 2 * unit), plain}, 0x80000000, 17 * unit},
      {"never at 0", {region(0, 4 * unit)}, 0, unit},
      {"ragged start", {region(unit + 0x1000, 3 * unit)}, last, 2 * unit},
      {"too short once aligned", {region(unit + 0x1000, 2 * unit)}, 0, 0},
      {"2 MiB", {region(unit, 65 * unit)}, last, 64 * unit, 0x200000},
      {"minimum", {plain}, 0, 17 * unit, 0, 16 * unit + 1},
      {"all below the minimum", {plain}, 0, 0, 0, 32 * unit},
      {"maximum", {plain}, last, 17 * unit, 0, 0, 20 * unit - 2},
      {"not conventional", {region(unit, 4 * unit, 0, EfiBootServicesData), plain}, 0, 16 * unit},
      {"hot-pluggable", {region(unit, 4 * unit, EFI_MEMORY_HOT_PLUGGABLE)}, 0, 0},
      {"specific purpose", {region(unit, 4 * unit, EFI_MEMORY_SP)}, 0, 0},
      {"reliable", {plain, region(64 * unit, 3 * unit, EFI_MEMORY_MORE_RELIABLE)}, 0, 64 * unit},
      {"reliable but small", {plain, region(64 * unit, unit, EFI_MEMORY_MORE_RELIABLE)}, last, 18 * unit},
      {"empty map", {}, 0, 0},
      {"size that wraps", {plain}, 0, 0, 0, 0, alloc_address_limit, UINT64_MAX - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    checked_machine m;
    m.ram.layout = c.map;
    uint64_t address = 0;
    EXPECT_EQ(efi_alloc_pages_randomized(c.size, c.alignment, &address, c.seed, EfiLoaderCode, c.minimum, c.maximum),
              c.address != 0 ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(address, c.address);
    // When no slot fits, the firmware must not be asked for pages at all.
    EXPECT_EQ(m.count_of("AllocatePages"), c.address != 0);
    if (c.address != 0) EXPECT_EQ(m.ram.pages[address], (block{2 * unit, EfiLoaderCode}));
    // The copy of the memory map used for the search must be gone from the pool on success and on
    // failure.
    EXPECT_THAT(m.ram.pool, IsEmpty());
  }
}

TEST(Placement, UsesSpecificPurposeMemoryOnRequest) {
  checked_machine m;
  m.ram.layout = {region(unit, unit, EFI_MEMORY_SP)};
  // With this flag unset, the table above expects no room in a region of this kind.
  soft_reserve_off = 1;
  uint64_t address = 0;
  EXPECT_EQ(efi_alloc_pages_randomized(unit, 0, &address, 0, EfiLoaderCode, 0, alloc_address_limit), EFI_SUCCESS);
  EXPECT_EQ(address, unit);
}

TEST(Placement, TriesOnlyOneSlot) {
  checked_machine m;
  // Only the first request fails. A second attempt would succeed and show up as a different status
  // and a non-zero address.
  m.fail("AllocatePages", EFI_DEVICE_ERROR, 1);
  uint64_t address = 0;
  EXPECT_EQ(efi_alloc_pages_randomized(unit, 0, &address, 0, EfiLoaderCode, 0, alloc_address_limit), EFI_DEVICE_ERROR);
  EXPECT_EQ(address, 0);
  EXPECT_THAT(m.leaks(), IsEmpty());
}

}  // namespace
}  // namespace velto
