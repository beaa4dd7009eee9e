/*
 * Tests the memory map snapshot and the page allocators built around the firmware's memory
 * services. Cases set up a RAM layout or make a chosen firmware call fail, then compare the fake's
 * record of pool and page blocks with what should remain. Those records show leaks, wrong memory
 * types and untrimmed pages that a status alone would hide.
 */
#include "checked_machine.h"
#include "firmware/memory_map.h"
#include "firmware/pages.h"

namespace velto {
namespace {

using page_map = std::map<uint64_t, block>;

TEST(MemoryMap, SnapshotIsPublishedBeforeItIsFilled) {
  for (const uint32_t flags : {0xfffffffeU, install_table}) {
    checked_machine m;
    const bool published = flags == install_table;
    memory_map_snapshot* map = nullptr;
    ASSERT_EQ(efi_fetch_memory_map(&map, flags), EFI_SUCCESS);
    // The header holds the map size, descriptor size, version, padding still full of junk, map key
    // and buffer size. There is room for 36 descriptors of 56 bytes though only 4 are used, so the
    // map can grow by 32. With the header the pool block is 40 + 2016 = 2056 bytes.
    EXPECT_EQ(bytes_at(map, 40), pack(4 * 56UL, 56UL, 1U, 0xa5a5a5a5U, m.ram.map_key, 36 * 56UL));
    EXPECT_EQ(m.ram.pool[map], (block{40 + 36 * 56, published ? EfiACPIReclaimMemory : EfiLoaderData}));
    EXPECT_EQ(m.table(VELTO_EXIT_MEMMAP_TABLE_GUID), published ? map : nullptr);
  }
}

// The first GetMemoryMap asks for the size, and its failure is reported as EFI_LOAD_ERROR. The
// second fills the buffer when the table is already installed, so its failure has to undo both the
// table and the pool block.
TEST(MemoryMap, AFailedFetchLeavesNothing) {
  const struct {
    const char* call;
    size_t nth;
    EFI_STATUS status;
  } cases[] = {{"GetMemoryMap", 1, EFI_LOAD_ERROR},
               {"AllocatePool", 1, EFI_DEVICE_ERROR},
               {"InstallConfigurationTable", 1, EFI_DEVICE_ERROR},
               {"GetMemoryMap", 2, EFI_DEVICE_ERROR}};
  for (const auto& c : cases) {
    checked_machine m;
    m.fail(c.call, EFI_DEVICE_ERROR, c.nth);
    memory_map_snapshot* map = nullptr;
    EXPECT_EQ(efi_fetch_memory_map(&map, install_table), c.status) << c.call;
    EXPECT_EQ(map, nullptr);
    EXPECT_THAT(m.ram.pool, IsEmpty());
    EXPECT_EQ(m.system_table.NumberOfTableEntries, 0);
  }
}

TEST(MemoryMap, AnImpossibleDescriptorSizeIsNeverFollowed) {
  // The first two sizes are too small for a descriptor. With the last, 32 spare descriptors would
  // take 2^64 bytes, which wraps to 0 in 64 bits.
  for (const uint64_t descriptor_size : {0UL, 8UL, 1UL << 59}) {
    checked_machine m;
    m.ram.descriptor_size = descriptor_size;
    if (descriptor_size > 8) m.ram.layout.clear();  // the fake could not lay such descriptors out
    uint64_t address = 0;
    EXPECT_EQ(efi_alloc_pages_above(1, 0, &address, 0), descriptor_size > 8 ? EFI_OUT_OF_RESOURCES : EFI_NOT_FOUND);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

TEST(Pages, OnlyTheAlignedBlockStaysAllocated) {
  for (const uint64_t alignment : {0x1000, 0x10000, 0x200000}) {
    // The end of RAM is moved off a 64 KiB boundary in most rounds, so a block taken from the top
    // needs trimming.
    for (const uint64_t ragged_end : {0x0000, 0x1000, 0x2000, 0xe000, 0xf000}) {
      checked_machine m;
      m.ram.layout = {region(ram_base, 0x800000 + ragged_end)};
      uint64_t address = 0;
      ASSERT_EQ(efi_alloc_aligned_pages_below(0x10001, &address, no_address_limit, alignment, EfiLoaderCode),
                EFI_SUCCESS);
      EXPECT_EQ(address % std::max<uint64_t>(alignment, 0x10000), 0);
      // The size 0x10001 is rounded up to 0x20000. The exact comparison shows that the surplus
      // pages around the block were given back.
      EXPECT_EQ(m.ram.pages, (page_map{{address, {0x20000, EfiLoaderCode}}}));
      // A size of 0 must release nothing, or the next call would free the block twice.
      efi_release_pages(0, address);
      efi_release_pages(0x10001, address);
      EXPECT_THAT(m.leaks(), IsEmpty());
    }
  }
}

// The limit is the last usable byte: 0xffffffff allows a block at 0xffff0000, while one less
// pushes it down by 64 KiB. Without a limit the block still ends below 2^48, although RAM goes on.
// Rounding the first two huge sizes up to 64 KiB wraps past 2^64; the third is already a multiple
// and is simply too large.
TEST(Pages, BelowALimit) {
  const struct {
    uint64_t size, limit, address;
  } cases[] = {{1, 0xffffffff, 0xffff0000},
               {1, 0xfffffffe, 0xfffe0000},
               {1, no_address_limit, 0xffffffff0000},
               {1, 0x7fffffff, 0},
               {UINT64_MAX, no_address_limit, 0},
               {UINT64_MAX - 0xfffe, no_address_limit, 0},
               {UINT64_MAX - 0xffff, no_address_limit, 0}};
  for (const auto& c : cases) {
    checked_machine m;
    m.ram.layout = {region(0x80000000, 1UL << 50)};
    uint64_t address = 0;
    EXPECT_EQ(efi_alloc_pages_below(c.size, &address, c.limit), c.address != 0 ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(m.ram.pages, (c.address != 0 ? page_map{{address, {0x10000, EfiLoaderData}}} : page_map{}));
  }
}

TEST(Pages, AboveAMinimumTakesTheFirstFit) {
  const struct {
    uint64_t size, alignment, minimum;
    bool refuse_first;
    EFI_STATUS status;
    uint64_t address;
  } cases[] = {
      {1, 0, 0, false, EFI_SUCCESS, 0x310000},        {1, 0, 0, true, EFI_SUCCESS, 0x500000},
      {0x10001, 0, 0, false, EFI_SUCCESS, 0x500000},  {1, 0x200000, 0, false, EFI_SUCCESS, 0x600000},
      {1, 0, 0x510001, false, EFI_SUCCESS, 0x520000}, {1, 0, 0x6f0001, false, EFI_NOT_FOUND, 0},
      {1, 0, UINT64_MAX, false, EFI_NOT_FOUND, 0},    {UINT64_MAX, 0, 0, false, EFI_OUT_OF_RESOURCES, 0},
  };
  for (const auto& c : cases) {
    checked_machine m;
    // The first two regions carry attributes that rule them out. The third starts at 0x301000, so
    // its first 64 KiB boundary is 0x310000, and exactly one block fits before its end at
    // 0x320000. Larger requests, or a refusal there, move on to 0x500000.
    m.ram.layout = {region(0x100000, 0x100000, EFI_MEMORY_SP), region(0x200000, 0x100000, EFI_MEMORY_HOT_PLUGGABLE),
                    region(0x301000, 0x1f000), region(0x500000, 0x200000)};
    if (c.refuse_first) m.fail("AllocatePages", EFI_DEVICE_ERROR, 1);
    uint64_t address = 0;
    EXPECT_EQ(efi_alloc_pages_above(c.size, c.alignment, &address, c.minimum), c.status);
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(m.ram.pages.size(), c.status == EFI_SUCCESS);
    // Also after a failure, the memory map used for the search has to be freed.
    EXPECT_THAT(m.ram.pool, IsEmpty());
  }
}

}  // namespace
}  // namespace velto
