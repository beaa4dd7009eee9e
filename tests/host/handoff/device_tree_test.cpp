/*
 * Boots the fake machine with device trees from the firmware's table or from a file, and inspects
 * the tree that the kernel receives. Successful boots are judged by its properties, failed ones by
 * status, console text and leaks. The source string has to be declared before the boot and outlive
 * it, because the table is given a pointer into it.
 */
#include <libfdt.h>

#include "checked_machine.h"
#include "fake/platform.h"
#include "fake/storage.h"
#include "firmware/numbers.h"

namespace velto {
namespace {

const std::string handoff_failed = error("Failed to update FDT and exit boot services");
// An inner failure is reported first and the handoff's own message follows, so the expected texts
// are joined in that order.
const std::string not_constructed = error("Unable to construct new device tree.") + handoff_failed;

TEST(DeviceTree, IsAPackedCopyOfTheFirmwaresWithChosenFilledIn) {
  checked_machine m;
  m.add<rng>();
  std::string source = sample_tree("board");
  m.publish(EFI_DTB_TABLE_GUID, source.data());
  m.set_options(u"efi=debug x=\"y\"");
  ASSERT_EQ(m.boot(), EFI_SUCCESS);
  EXPECT_THAT(handoff_faults(), IsEmpty());
  EXPECT_THAT(m.console, HasSubstr(info("Using DTB from configuration table")));
  EXPECT_EQ(received_property("/", "model"), "board");
  // The value of the property includes its terminating zero.
  EXPECT_EQ(received_property("/chosen", "bootargs"), "efi=debug x=\"y\"\0"s);
  EXPECT_EQ(received_property("/chosen", "kaslr-seed"), "RRRRRRRR");
  EXPECT_EQ(received_property("/chosen", "stdout-path"), "old");
  // The tree is packed before the handoff, so its total size does not show the much larger buffer
  // it was built in.
  EXPECT_LT(fdt_totalsize(pointer_to(m.entered->arguments[0])), 1024);
  // The loader must edit its own copy and leave the firmware's tree as it was.
  EXPECT_EQ(source, sample_tree("board"));
}

TEST(DeviceTree, KeepsTheSourcesValuesWhereTheLoaderHasNone) {
  checked_machine m;
  m.add<rng>();
  std::string source = sample_tree("board");
  m.publish(EFI_DTB_TABLE_GUID, source.data());
  // The number depends on the order of random draws during a boot; an added earlier draw would
  // shift it. The old seed is then kept without any message.
  m.fail("GetRNG", EFI_DEVICE_ERROR, 3);  // the draw for the tree
  ASSERT_EQ(m.boot(), EFI_SUCCESS);
  EXPECT_EQ(received_property("/chosen", "bootargs"), "old");
  EXPECT_EQ(received_property("/chosen", "kaslr-seed"), "old");
  EXPECT_EQ(m.console, "");
}

TEST(DeviceTree, StartsEmptyWhenTheFirmwaresIsInvalid) {
  checked_machine m;
  std::string source(64, junk);
  m.publish(EFI_DTB_TABLE_GUID, source.data());
  ASSERT_EQ(m.boot(), EFI_SUCCESS);
  EXPECT_THAT(handoff_faults(), IsEmpty());
  EXPECT_EQ(m.console, error("Invalid header detected on UEFI supplied FDT, ignoring ..."));
  // Cells are big-endian, so these four bytes are the number 2.
  EXPECT_EQ(received_property("/", "#address-cells"), "\0\0\0\2"s);
  EXPECT_EQ(received_property("/", "#size-cells"), "\0\0\0\2"s);
  EXPECT_EQ(received_property("/chosen", "bootargs"), std::nullopt);
}

TEST(DeviceTree, OneThatOutgrowsItsBufferFailsTheBoot) {
  // Too large to copy; then no room for the node, for bootargs, for the firmware's properties, for the seed.
  for (const int room : {-8, 0, 24, 100, 252}) {
    checked_machine m;
    m.add<rng>();
    m.set_options(u"x");
    // The buffer that the loader builds in holds 0x200000 bytes. A room of -8 makes the source 8
    // bytes larger than that, while the other values leave that many bytes beyond it.
    std::string source(0x200000 - room, '\0');
    fdt_create_empty_tree(source.data(), static_cast<int>(source.size()));
    // Fills the source until only 96 bytes remain for the header, the node and the names.
    // Otherwise its own slack would take the additions and the boot would succeed.
    const std::string filling(source.size() - 96, 'x');
    ASSERT_EQ(fdt_setprop(source.data(), 0, "big", filling.data(), static_cast<int>(filling.size())), 0);
    m.publish(EFI_DTB_TABLE_GUID, source.data());
    EXPECT_EQ(m.boot(), EFI_LOAD_ERROR) << room;
    EXPECT_EQ(m.console, not_constructed);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

// The first of two dtb= options wins, and an empty file gives way to the firmware's tree. A
// SecureBoot value that cannot be read as off blocks the file just as 1 does. The check looks for
// the bare text, so even "xdtb=a" draws the message. In the last case the two messages must be
// adjacent, which leaves no place for a complaint between them.
TEST(DeviceTree, ComesFromAFileOnlyWithoutSecureBoot) {
  const std::string ignoring = error("Ignoring DTB from command line.");
  const struct {
    std::string secure_boot;
    const char16_t* options;
    const char* model;
    std::string message;
  } cases[] = {
      {"\0"s, u"efi=debug dtb=a dtb=b", "a", info("Using DTB from command line")},
      {"\0"s, u"efi=debug dtb=empty", "board", info("Using DTB from configuration table")},
      {"\1", u"xdtb=a", "board", ignoring},
      {"unreadable", u"dtb=a", "board", ignoring},
      {"\1", u"efi=debug\ndtb=a", "board",
       info("UEFI Secure Boot is enabled.") + info("Using DTB from configuration table")},
  };
  for (const auto& c : cases) {
    checked_machine m;
    std::string source = sample_tree("board");
    m.publish(EFI_DTB_TABLE_GUID, source.data());
    add_own_volume().files = {{u"a", {sample_tree("a")}}, {u"b", {sample_tree("b")}}, {u"empty", {}}};
    m.variables[machine::variable_key(u"SecureBoot", EFI_GLOBAL_VARIABLE)] = {c.secure_boot};
    m.set_options(c.options);
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    EXPECT_THAT(handoff_faults(), IsEmpty());
    EXPECT_EQ(received_property("/", "model"), c.model);
    EXPECT_THAT(m.console, HasSubstr(c.message));
  }
}

TEST(DeviceTree, ABadFileFailsTheBootRatherThanGiveWayToAnotherTree) {
  const std::string good = sample_tree("file");
  // Makes a copy of the good tree with one header field replaced, stored big-endian as the format
  // demands.
  const auto with_header = [&](fdt32_t fdt_header::*field, uint32_t value) {
    std::string tree = good;
    reinterpret_cast<fdt_header*>(tree.data())->*field = cpu_to_fdt32(value);
    return tree;
  };
  // A reservation entry takes 16 bytes, and the first bad offset leaves fewer than that before the
  // end. The offset 41 is not a multiple of 8, nor 89 of 4, as their blocks require.
  const struct {
    std::string contents;
    EFI_STATUS read;
    std::string console;
  } cases[] = {
      {good, EFI_NOT_READY, error("Failed to read file") + error("Failed to load device tree!") + handoff_failed},
      {"no tree", EFI_SUCCESS, error("Device Tree header not valid!") + not_constructed},
      {good.substr(0, good.size() - 1), EFI_SUCCESS, error("Truncated device tree! foo!") + not_constructed},
      {with_header(&fdt_header::off_mem_rsvmap, good.size() / 8 * 8 - 8), EFI_SUCCESS, not_constructed},  // no end
      {with_header(&fdt_header::off_mem_rsvmap, 41), EFI_SUCCESS, not_constructed},
      {with_header(&fdt_header::off_dt_struct, 89), EFI_SUCCESS, not_constructed},
  };
  for (const auto& c : cases) {
    checked_machine m;
    std::string source = sample_tree("board");
    // A sound tree is on offer here, so a loader that fell back to it would boot and fail the
    // test.
    m.publish(EFI_DTB_TABLE_GUID, source.data());
    add_own_volume().files[u"a"] = {c.contents};
    m.set_options(u"dtb=a");
    m.fail("Read", c.read);
    EXPECT_EQ(m.boot(), EFI_LOAD_ERROR) << &c - cases;
    EXPECT_EQ(m.console, c.console);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

TEST(DeviceTree, NeedsItsBuffer) {
  checked_machine m;
  // The third page allocation of a boot is the one for the tree, so this number must follow any
  // change in the order of allocations.
  m.fail("AllocatePages", EFI_OUT_OF_RESOURCES, 3);
  EXPECT_EQ(m.boot(), EFI_LOAD_ERROR);
  EXPECT_EQ(m.console, error("Unable to allocate memory for new device tree.") + handoff_failed);
  EXPECT_THAT(m.leaks(), IsEmpty());
}

}  // namespace
}  // namespace velto
