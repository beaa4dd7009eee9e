/*
 * Checks how the loader readies a kernel image for execution: cleaning caches, making code
 * read-only and data non-executable, and undoing that when a boot fails. Tests call the functions
 * directly and read the simulated page attributes, or run a whole boot. Undoing relies on what the
 * protecting call recorded, so it comes second. An entry left in changed_attributes means that a
 * page is not back in its fresh state.
 */
#include "loader/protection.h"

#include "checked_machine.h"
#include "fake/platform.h"

namespace velto {
namespace {

constexpr uint64_t ro = EFI_MEMORY_RO;
constexpr uint64_t xp = EFI_MEMORY_XP;

TEST(Caches, AreCleanedWhereNeededAndAlwaysOrderedBeforeTheInvalidation) {
  const struct {
    // The line size is 4 bytes shifted left by bits 16 to 19 of type: 4 gives 64, 3 gives 32 and 9
    // gives 2048. A line of 0 marks cases where no cleaning is expected.
    uint64_t type, levels, line;
  } cases[] = {{0x00040000, 0x0a200000, 64}, {0x00030000, 0x01200000, 32}, {0x00090000, 0x09000000, 2048},
               {0x10040000, 0x0a200000, 0},  {0x00040000, 0x08200000, 0},  {0x00040000, 0x02000000, 0}};
  for (const auto& c : cases) {
    checked_machine m;
    m.cache_type = c.type;
    m.cache_level_id = c.levels;
    efi_sync_and_protect_image(ram_base, kernel_size);

    std::vector<uint64_t> lines;
    // Only the code part has to be cleaned, although the call is given the size of the whole
    // kernel.
    for (uint64_t at = 0; c.line != 0 && at < kernel_code_size; at += c.line) lines.push_back(ram_base + at);
    EXPECT_EQ(m.cleaned_lines, lines);
    // The barriers and the invalidation are required even when nothing was cleaned, so that
    // earlier writes are complete before instructions are fetched. The last entry is the search
    // for the attribute protocol, which this machine lacks, and that passes without a warning.
    strings order = {"DSB SY", "IC IALLUIS", "DSB ISH", "ISB", "LocateProtocol"};
    if (c.line != 0) order.insert(order.begin(), "DC CIVAC");
    EXPECT_EQ(m.calls, order);
    EXPECT_EQ(m.console, "");
  }
}

TEST(Protection, IsAppliedAsFarAsTheFirmwareAllowsAndCanBeUndone) {
  const struct {
    uint64_t fresh;
    // Code becomes read-only before it becomes executable, so when the first step fails on xp
    // memory the pages stay as they were. A size of 0x2001 rounds up to a whole data page, while
    // 0x2000 leaves no data to protect.
    std::vector<uint64_t> pages;  // two of code, one of data, one of the block's tail
    const char* failing = "";
    size_t nth = 0;
    std::string message = "";
    uint32_t size = 0x3000;
  } cases[] = {
      {0, {ro, ro, xp, 0}},
      {xp, {ro, ro, xp, xp}},
      {0, {ro, ro, 0, 0}, "", 0, "", 0x2000},
      {0, {ro, ro, xp, 0}, "", 0, "", 0x2001},
      {0,
       {0, 0, 0, 0},
       "GetMemoryAttributes",
       1,
       "Failed to retrieve memory attributes for image region: 0x8000000000000007"},
      {xp, {xp, xp, xp, xp}, "SetMemoryAttributes", 1, "Failed to remap code region read-only"},
      {xp, {ro | xp, ro | xp, xp, xp}, "ClearMemoryAttributes", 1, "Failed to remap code region executable"},
      {0, {ro, ro, 0, 0}, "SetMemoryAttributes", 2, "Failed to remap data region non-executable"},
  };
  for (const auto& c : cases) {
    checked_machine m;
    m.add<memory_attributes>();
    m.ram.fresh_attributes = c.fresh;
    m.ram.pages[ram_base] = {0x10000, EfiLoaderCode};
    m.fail(c.failing, EFI_DEVICE_ERROR, c.nth);
    efi_protect_image_regions(ram_base, c.size, 0x2000);
    for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(m.ram.attributes_at(ram_base + i * 0x1000), c.pages[i]) << i;
    EXPECT_EQ(m.console, c.message.empty() ? "" : warning(c.message));

    EXPECT_EQ(efi_undo_image_protection(), EFI_SUCCESS);
    EXPECT_THAT(m.ram.changed_attributes, IsEmpty());
  }
}

TEST(Protection, AChangeThatFailsHalfwayIsUndoneToo) {
  const struct {
    uint64_t fresh;
    const char* failing;
    size_t nth;
    uint64_t page, left_as;
  } cases[] = {{0, "SetMemoryAttributes", 1, 0, ro},
               {0, "SetMemoryAttributes", 2, 0x2000, xp},
               {xp, "ClearMemoryAttributes", 1, 0, ro}};
  for (const auto& c : cases) {
    checked_machine m;
    m.add<memory_attributes>();
    m.ram.fresh_attributes = c.fresh;
    m.ram.pages[ram_base] = {0x10000, EfiLoaderCode};
    // Imitates firmware that changes one page and then reports failure. The undo must therefore
    // also cover ranges whose change was refused.
    m.before(c.failing, c.nth, [&] { m.ram.changed_attributes[ram_base + c.page] = c.left_as; });
    m.fail(c.failing, EFI_OUT_OF_RESOURCES, c.nth);
    efi_protect_image_regions(ram_base, 0x4000, 0x2000);
    EXPECT_EQ(efi_undo_image_protection(), EFI_SUCCESS);
    EXPECT_THAT(m.ram.changed_attributes, IsEmpty());
  }
}

TEST(Protection, AFailedBootKeepsTheImageOnlyIfAnAcceptedChangeCannotBeUndone) {
  using refusal = std::pair<const char*, size_t>;  // the nth such call, or every one
  const struct {
    std::vector<refusal> refusals;
    // Refusing both calls throughout does no harm, because no change was accepted and nothing
    // needs undoing. Refusing only the clearing leaves an accepted change in place.
    bool stuck;
  } cases[] = {{{}, false},
               {{{"ClearMemoryAttributes", 0}}, true},
               {{{"SetMemoryAttributes", 0}, {"ClearMemoryAttributes", 0}}, false},
               {{{"SetMemoryAttributes", 2}, {"ClearMemoryAttributes", 1}}, false},
               {{{"SetMemoryAttributes", 2}, {"ClearMemoryAttributes", 2}}, true}};
  for (const auto& c : cases) {
    checked_machine m;
    m.add<memory_attributes>();
    // Refusing every exit forces the boot to unwind after the image has been protected.
    m.fail("ExitBootServices", EFI_DEVICE_ERROR);
    for (const auto& [call, nth] : c.refusals) m.fail(call, EFI_DEVICE_ERROR, nth);
    EXPECT_EQ(m.boot(), EFI_LOAD_ERROR);
    // The 131072 bytes are the two 64 KiB units of the kernel. Pages that are stuck read-only are
    // kept, since whoever got them next could not write to them.
    EXPECT_EQ(m.leaks(), c.stuck ? strings{"131072 bytes of pages"} : strings{});
  }
}

}  // namespace
}  // namespace velto
