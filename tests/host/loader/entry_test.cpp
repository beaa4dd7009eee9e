/*
 * Boots the whole loader on a simulated machine and checks either what the kernel is handed or
 * what a failed boot returns, logs and still holds. The first tests vary the options, the random
 * generator and the failing firmware call. The later ones replace the compressed kernel through
 * carry, which has to happen before boot. Cases do not share a machine, so counts and console text
 * belong to a single boot.
 */
#include "checked_machine.h"
#include "fake/platform.h"
#include "loader/decompress.h"

namespace velto {
namespace {

TEST(Entry, PlacesTheKernelBySeedOrElseInTheLastSlot) {
  // The workspace takes the top two 64 KiB units, and the kernel needs two.
  constexpr uint64_t last_slot = ram_base + ram_size - 0x40000;
  // last_slot lies four units below the top: two for the workspace and two for the kernel. With
  // nokaslr the kernel is expected 2 MiB below the top instead.
  const struct {
    const char16_t* options;
    bool has_rng;
    EFI_STATUS draw;
    uint64_t address;
    std::string message;
  } cases[] = {
      {u"efi=debug", true, EFI_SUCCESS, ram_base + 0x3f0000, ""},
      {u"efi=debug nokaslr", true, EFI_SUCCESS, ram_base + ram_size - 0x200000,
       info("KASLR disabled on kernel command line")},
      {u"efi=debug", false, EFI_SUCCESS, last_slot, info("EFI_RNG_PROTOCOL unavailable")},
      {u"efi=debug", true, EFI_DEVICE_ERROR, last_slot, error("efi_get_random_bytes() failed (0x8000000000000007)")},
  };
  for (const auto& c : cases) {
    checked_machine m;
    m.set_options(c.options);
    if (c.has_rng) m.add<rng>('\x40');
    // With EFI_SUCCESS as the draw nothing is refused, and the first case still receives its
    // random address. Otherwise only the first request fails.
    m.fail("GetRNG", c.draw, 1);
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    EXPECT_THAT(handoff_faults(), IsEmpty());
    EXPECT_EQ(m.entered->address, c.address);
    EXPECT_TRUE(bytes_at(m.entered->address, kernel_size) == default_kernel());
    EXPECT_EQ(m.console, info("Decompressing Velto Kernel...") + c.message + info("Generating empty DTB") +
                             info("Exiting boot services..."));
    // Each byte of the generator is 0x40, which is '@', so a randomized boot passes on eight of
    // them. A case with a message must pass on no seed.
    EXPECT_EQ(received_property("/chosen", "kaslr-seed").value_or(""), c.message.empty() ? "@@@@@@@@" : "");
    EXPECT_EQ(m.ram.pages.size(), 2) << "the kernel and the tree";
  }
}

TEST(Entry, EarlyFailuresReleaseEverything) {
  const struct {
    const char* call;
    size_t nth;
    // The status returned need not be the EFI_DEVICE_ERROR that was injected: a failed first
    // AllocatePool comes back as EFI_OUT_OF_RESOURCES and a failed GetMemoryMap as EFI_LOAD_ERROR.
    EFI_STATUS status;
    std::string console;
  } cases[] = {
      {"HandleProtocol", 1, EFI_DEVICE_ERROR, error("Failed to locate parent's loaded image protocol")},
      {"AllocatePool", 1, EFI_OUT_OF_RESOURCES, error("getting command line via LOADED_IMAGE_PROTOCOL")},
      {"AllocatePages", 1, EFI_DEVICE_ERROR, ""},
      {"GetMemoryMap", 1, EFI_LOAD_ERROR, error("Failed to allocate memory")},
      {"AllocatePages", 2, EFI_DEVICE_ERROR, error("Failed to allocate memory")},
  };
  for (const auto& c : cases) {
    checked_machine m;
    m.fail(c.call, EFI_DEVICE_ERROR, c.nth);
    EXPECT_EQ(m.boot(), c.status) << c.call;
    EXPECT_EQ(m.console, c.console);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

TEST(Decompression, TakesSeveralFramesAndMayStopShortInTheData) {
  const std::string& kernel = default_kernel();
  // The first payload splits the kernel over two frames with a skippable one between them. The
  // second ends exactly where the code ends and is still accepted.
  const std::pair<std::string, size_t> cases[] = {
      {compress(kernel.substr(0, 100)) + skippable_frame(20) + compress(kernel.substr(100)), kernel_size},
      {compress(kernel.substr(0, kernel_code_size)), kernel_code_size}};
  for (const auto& [payload, written] : cases) {
    checked_machine m;
    carry(payload);
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    // Only the bytes that the payload supplied are compared, since it says nothing about the rest
    // of the image.
    EXPECT_TRUE(bytes_at(m.entered->address, written) == kernel.substr(0, written));
  }
}

TEST(Decompression, ABadPayloadIsNeverEntered) {
  const std::string good = compress(default_kernel());
  const struct {
    std::string payload;
    uint32_t size;
    // This is zstd's own error number, for example 22 for a wrong checksum and 70 for output that
    // does not fit. A payload one byte short of the full code is refused with 20, which marks the
    // lower limit of what the previous test accepts.
    int number;
  } cases[] = {
      {good.substr(0, good.size() - 4) + "sum!", kernel_size, 22},
      {good, kernel_size - 1, 70},
      {good.substr(0, good.size() / 2), kernel_size, 72},
      {"no frame at all", kernel_size, 10},
      {compress(default_kernel().substr(0, kernel_code_size - 1)), kernel_size, 20},
      {"", kernel_size, 20},
  };
  for (const auto& c : cases) {
    checked_machine m;
    carry(c.payload, c.size);
    EXPECT_EQ(m.boot(), EFI_LOAD_ERROR);
    EXPECT_EQ(m.console, error("ZSTD-decompression failed with status " + std::to_string(c.number)));
    // Without an instruction cache invalidation, the loader cannot have begun to prepare the image
    // for execution.
    EXPECT_EQ(m.count_of("IC IALLUIS"), 0);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

}  // namespace
}  // namespace velto
