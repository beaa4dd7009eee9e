#include "checked_machine.h"
#include "fake/platform.h"
#include "firmware/memory_map.h"

namespace velto {
namespace {

struct Exit : testing::Test, checked_machine {
  Exit() { add_processor_needing_virtual_map(); }

  memory_map_snapshot* exit_map() const {
    return static_cast<memory_map_snapshot*>(table(VELTO_EXIT_MEMMAP_TABLE_GUID));
  }

  // Every VirtualStart that the loader has written.
  std::vector<uint64_t> virtual_addresses() const {
    std::vector<uint64_t> addresses;
    for (const EFI_MEMORY_DESCRIPTOR& piece : descriptor_range(exit_map())) {
      if (piece.VirtualStart != 0) addresses.push_back(piece.VirtualStart);
    }
    return addresses;
  }

  void grow_map_before(const std::string& call, size_t nth, size_t runtime_regions) {
    before(call, nth, [=, this] {
      for (size_t i = 0; i < runtime_regions; ++i) {
        ram.layout.push_back(runtime_region(0x80000000 + i * 0x10000, 0x1000));
      }
      ++ram.map_key;
    });
  }

  void expect_failed_exit() {
    EXPECT_EQ(boot(), EFI_LOAD_ERROR);
    EXPECT_THAT(console, testing::EndsWith(error("Exit boot services failed.") +
                                           error("Failed to update FDT and exit boot services")));
    EXPECT_THAT(leaks(), IsEmpty());
  }
};

TEST_F(Exit, AssignsVirtualAddressesInMapOrder) {
  ram.layout.insert(ram.layout.end(), {runtime_region(0x80013000, 0x200000), runtime_region(0x81000000, 0x1ff000),
                                       runtime_region(0x82000000, 0x200000)});
  ASSERT_EQ(boot(), EFI_SUCCESS);
  EXPECT_THAT(handoff_faults(), IsEmpty());
  EXPECT_THAT(virtual_addresses(), ElementsAre(0x20001000, 0x20200000, 0x20603000, 0x20810000, 0x20c00000));
  constexpr size_t size = 5 * 56;  // the runtime regions end the map
  EXPECT_EQ(virtual_map.value().descriptors,
            bytes_at(exit_map()->descriptors + exit_map()->memory_map_size - size, size));
  EXPECT_EQ(virtual_map->descriptor_size, 56);
  EXPECT_EQ(virtual_map->version, 1);
}

TEST_F(Exit, KeepsPhysicalAddressesWithoutAVirtualMap) {
  set_options(u"efi=novamap");
  ASSERT_EQ(boot(), EFI_SUCCESS);
  EXPECT_THAT(virtual_addresses(), ElementsAre(0x70001000, 0x70200000));
}

TEST_F(Exit, MarksARefusedVirtualMapAndBoots) {
  fail("SetVirtualAddressMap", EFI_UNSUPPORTED);
  ASSERT_EQ(boot(), EFI_SUCCESS);
  EXPECT_THAT(virtual_addresses(), ElementsAre(UINT64_MAX, UINT64_MAX));
}

TEST_F(Exit, RetriesOnceOnAStaleKeyWithTheNewMap) {
  grow_map_before("ExitBootServices", 1, 1);
  ASSERT_EQ(boot(), EFI_SUCCESS);
  EXPECT_THAT(handoff_faults(), IsEmpty());
  EXPECT_THAT(calls_from("ExitBootServices"),
              ElementsAre("ExitBootServices", "GetMemoryMap", "ExitBootServices", "SetVirtualAddressMap"));
  EXPECT_THAT(virtual_addresses(), ElementsAre(0x20001000, 0x20200000, 0x20600000));
  EXPECT_EQ(virtual_map.value().descriptors.size(), 3 * 56);
}

TEST_F(Exit, MakesNoThirdAttempt) {
  fail("ExitBootServices", EFI_INVALID_PARAMETER);
  expect_failed_exit();
  EXPECT_EQ(count_of("ExitBootServices"), 2);
  EXPECT_NE(exit_map(), nullptr);
}

TEST_F(Exit, RetriesOnNoOtherFailure) {
  fail("ExitBootServices", EFI_DEVICE_ERROR, 1);
  expect_failed_exit();
  EXPECT_NE(exit_map(), nullptr);
}

TEST_F(Exit, AFailedRefreshLeavesAMapThatClaimsNothing) {
  grow_map_before("ExitBootServices", 1, 33);
  expect_failed_exit();
  EXPECT_EQ(exit_map()->memory_map_size, 0);
}

TEST_F(Exit, StopsBeforeTheFirstAttemptRatherThanOverrunTheVirtualMap) {
  grow_map_before("AllocatePages", 3, 20);
  expect_failed_exit();
  EXPECT_EQ(count_of("ExitBootServices"), 0);
  EXPECT_EQ(exit_map(), nullptr);
}

TEST_F(Exit, StopsBeforeTheSecondAttemptRatherThanOverrunTheVirtualMap) {
  grow_map_before("ExitBootServices", 1, 20);
  expect_failed_exit();
  EXPECT_EQ(count_of("ExitBootServices"), 1);
  EXPECT_NE(exit_map(), nullptr);
}

TEST_F(Exit, PassesOnTheStatusOfAFailedVirtualMapBuffer) {
  saboteurs.emplace_back([&](const std::string& call) {
    return call == "AllocatePool" && count_of("GetMemoryMap") == 3 ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
  });
  EXPECT_EQ(boot(), EFI_OUT_OF_RESOURCES);
  EXPECT_THAT(console, testing::EndsWith(error("Unable to retrieve UEFI memory map.") +
                                         error("Failed to update FDT and exit boot services")));
  EXPECT_THAT(leaks(), IsEmpty());
}

}  // namespace
}  // namespace velto
