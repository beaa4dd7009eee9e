#include "checked_machine.h"
#include "fake/equipped_machine.h"
#include "firmware/memory_map.h"

namespace velto {
namespace {

using Unwinding = testing::TestWithParam<equipped_machine::variant>;

std::vector<uint64_t> page_block_sizes(const machine& m) {
  std::vector<uint64_t> sizes;
  for (const auto& [address, held] : m.ram.pages) sizes.push_back(held.size);
  return sizes;
}

TEST_P(Unwinding, AnUndisturbedBootUsesEverythingAndHoldsNoCopies) {
  equipped_machine m(GetParam());
  ASSERT_EQ(m.boot(), EFI_SUCCESS);
  EXPECT_THAT(m.faults_after(EFI_SUCCESS), IsEmpty());
  EXPECT_THAT(m.console, testing::Not(HasSubstr("ERROR")));
  EXPECT_EQ(received_property("/", "model"), "file");
  EXPECT_TRUE(m.virtual_map);
  EXPECT_EQ(m.ram.attributes_at(m.entered->address), EFI_MEMORY_RO);
  EXPECT_EQ(m.count_of("HashLogExtendEvent"), 2);

  // The kernel, the tree, its file and the initrd. Only the workspace and a block that a second file outgrew came and
  // went.
  const bool two_files = GetParam() == equipped_machine::tpm_and_files;
  EXPECT_THAT(page_block_sizes(m),
              testing::UnorderedElementsAre(0x20000, 0x200000, 0x10000, two_files ? 0x20000 : 0x10000));
  EXPECT_EQ(m.count_of("AllocatePages"), two_files ? 6 : 5);
  EXPECT_THAT(m.ram.freed_pool, testing::Each(testing::SizeIs(testing::Lt(0x8000))))
      << "a file or the kernel was in the pool";
  EXPECT_EQ(m.ram.pool.size(), 8) << "six tables, the command line and the virtual map";
}

void expect_kernel_is_served(const equipped_machine& m) {
  EXPECT_TRUE(bytes_at(m.entered->address, kernel_size) == default_kernel());
  EXPECT_EQ(received_property("/chosen", "bootargs"), std::string(m.options.begin(), m.options.end()) + '\0');

  const bool refused = m.count_of("SetVirtualAddressMap") != 0 && !m.virtual_map;
  auto* map = static_cast<memory_map_snapshot*>(m.table(VELTO_EXIT_MEMMAP_TABLE_GUID));
  for (const EFI_MEMORY_DESCRIPTOR& piece : descriptor_range(map)) {
    if (piece.Type != EfiRuntimeServicesData) continue;
    if (m.virtual_map) {
      EXPECT_THAT(m.virtual_map->descriptors, HasSubstr(pack(piece)));
    } else {
      EXPECT_EQ(piece.VirtualStart, refused ? UINT64_MAX : piece.PhysicalStart);
    }
  }
}

// Fails the nth call that can fail. False when the boot makes no such call.
bool check_boot_with_failure(equipped_machine::variant kind, size_t nth, EFI_STATUS failure, bool exit_is_refused) {
  equipped_machine m(kind);
  m.before("ExitBootServices", 1, [&] { ++m.ram.map_key; });  // so that the retry is on the road too
  if (exit_is_refused) m.fail("ExitBootServices", EFI_DEVICE_ERROR, 2);

  std::string failed;
  size_t seen = 0;
  m.saboteurs.emplace_back([&](const std::string& call) {
    // What fails while a refused exit is being unwound cannot be unwound in turn.
    const bool unwinding = exit_is_refused && m.count_of("ExitBootServices") == 2;
    if (unwinding || ++seen != nth) return EFI_SUCCESS;
    failed = call;
    return failure;
  });

  const EFI_STATUS status = m.boot();
  SCOPED_TRACE(testing::Message() << "call " << nth << ", " << failed << ", failing with " << failure);
  EXPECT_THAT(m.faults_after(status), IsEmpty());
  if (status == EFI_SUCCESS) expect_kernel_is_served(m);
  return !failed.empty();
}

TEST_P(Unwinding, EveryFailedCallEndsInASoundBootOrACleanReturn) {
  for (const bool exit_is_refused : {false, true}) {
    // Every status that the loader tells from the others somewhere, and one that it never does.
    for (const EFI_STATUS failure : {EFI_NOT_FOUND, EFI_UNSUPPORTED, EFI_NOT_READY, EFI_INVALID_PARAMETER, EFI_TIMEOUT,
                                     EFI_BUFFER_TOO_SMALL, EFI_OUT_OF_RESOURCES, EFI_DEVICE_ERROR}) {
      size_t nth = 1;
      while (check_boot_with_failure(GetParam(), nth, failure, exit_is_refused)) ++nth;
      EXPECT_GT(nth, 80) << "the road has lost most of its calls";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Unwinding,
                         testing::Values(equipped_machine::tpm_and_files, equipped_machine::guest_and_provider),
                         [](const auto& variant) { return variant.index == 0 ? "TpmAndFiles" : "GuestAndProvider"; });

}  // namespace
}  // namespace velto
