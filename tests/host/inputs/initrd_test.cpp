#include "inputs/initrd.h"

#include "checked_machine.h"
#include "fake/measurement.h"
#include "fake/storage.h"
#include "firmware/log.h"
#include "firmware/pages.h"
#include "option_flags.h"

namespace velto {
namespace {

const std::string from_provider = info("Loaded initrd from VELTO_EFI_INITRD_MEDIA_GUID device path");
const std::string from_files = info("Loaded initrd from command line option");

std::string failed(EFI_STATUS status) {
  std::ostringstream text;
  text << "Failed to load initrd: 0x" << std::hex << static_cast<uint64_t>(status);
  return error(text.str());
}

struct initrd_machine : checked_machine {
  const initrd_record* record = nullptr;

  initrd_machine() {
    console_log_threshold = log_threshold_debug;
    add_own_volume().files[u"a"] = {"file"};
    set_options(u"initrd=a");
  }

  EFI_STATUS fetch() { return efi_fetch_initrd(&loaded_image, no_address_limit, ram_base + 0xfffff, &record); }

  // What the kernel would find.
  std::optional<std::string> initrd() const {
    EXPECT_THAT(leaks(), IsEmpty());
    EXPECT_EQ(record, table(VELTO_EFI_INITRD_MEDIA_GUID));
    if (!record) return {};
    EXPECT_EQ(ram.pool.at(record), (block{16, EfiLoaderData}));
    EXPECT_LT(record->initrd_base, ram_base + 0x100000);
    return bytes_at(record->initrd_base, record->initrd_size);
  }
};

TEST(Initrd, ComesFromAProviderBeforeFilesAndIsMeasured) {
  for (const bool provided : {true, false}) {
    initrd_machine m;
    const tpm& chip = m.add<tpm>();
    if (provided) add_initrd_provider("provided").announced = 100;
    EXPECT_EQ(m.fetch(), EFI_SUCCESS);
    EXPECT_EQ(m.initrd(), provided ? "provided" : "file");
    EXPECT_EQ(chip.measured.at(0).data, m.initrd());
    EXPECT_THAT(chip.measured.at(0).event, HasSubstr("Velto initrd"));
    EXPECT_EQ(m.console, (provided ? from_provider : from_files) + info("Measured initrd data into PCR 9"));
  }
}

TEST(Initrd, HavingNoneIsNoFailure) {
  const std::pair<std::function<void(initrd_machine&)>, std::string> cases[] = {
      {[](auto&) { initrd_off = 1, add_initrd_provider("provided"); }, ""},
      {[](auto& m) { m.set_options(u"quiet"); }, ""},
      {[](auto& m) { m.loaded_image.DeviceHandle = m.image_handle; }, error("Failed to handle fs_proto")},
  };
  for (const auto& [arrange, console] : cases) {
    initrd_machine m;
    arrange(m);
    EXPECT_EQ(m.fetch(), EFI_SUCCESS);
    EXPECT_EQ(efi_fetch_initrd(nullptr, 0, 0, nullptr), EFI_SUCCESS);
    EXPECT_EQ(m.initrd(), std::nullopt);
    EXPECT_EQ(m.console, console);
  }
}

TEST(Initrd, AFailureIsReportedAndLeavesNothing) {
  const struct {
    const char* call;
    size_t nth;
    EFI_STATUS failure, status;
    std::string before;
  } cases[] = {
      {"LocateDevicePath", 1, EFI_NOT_READY, EFI_NOT_READY},
      {"HandleProtocol", 1, EFI_UNSUPPORTED, EFI_UNSUPPORTED},
      {"LoadFile", 1, EFI_NOT_FOUND, EFI_LOAD_ERROR},
      {"AllocatePages", 1, EFI_OUT_OF_RESOURCES, EFI_OUT_OF_RESOURCES},
      {"LoadFile", 2, EFI_NOT_FOUND, EFI_LOAD_ERROR},
      {"AllocatePool", 1, EFI_DEVICE_ERROR, EFI_DEVICE_ERROR, from_provider},
      {"InstallConfigurationTable", 1, EFI_DEVICE_ERROR, EFI_DEVICE_ERROR, from_provider},
      {"AllocatePages", 0, EFI_NOT_FOUND, EFI_NOT_FOUND, error("Failed to allocate memory for files")},
  };
  for (const auto& c : cases) {
    initrd_machine m;
    add_initrd_provider("less than announced").announced = 0x30000;
    m.fail(c.call, c.failure, c.nth);
    EXPECT_EQ(m.fetch(), c.status) << c.call;
    EXPECT_EQ(m.console, c.before + failed(c.status));
    EXPECT_EQ(m.initrd(), std::nullopt);
  }
}

TEST(Initrd, AProviderThatBreaksItsProtocolFails) {
  const std::pair<EFI_STATUS, uint64_t> cases[] = {{EFI_SUCCESS, 8}, {EFI_BUFFER_TOO_SMALL, 9}};
  for (const auto& [probe_answer, reported] : cases) {
    initrd_machine m;
    initrd_provider& provider = add_initrd_provider("provided");
    provider.probe_answer = probe_answer;
    provider.reported = reported;
    EXPECT_EQ(m.fetch(), EFI_LOAD_ERROR);
    EXPECT_EQ(m.initrd(), std::nullopt);
  }
}

TEST(Initrd, OneThatFindsNoRoomGivesWayToFilesButNeverVanishes) {
  for (const bool has_files : {true, false}) {
    initrd_machine m;
    add_initrd_provider("provided");
    if (!has_files) m.set_options(u"");
    m.fail("AllocatePages", EFI_NOT_FOUND, 1);
    EXPECT_EQ(m.fetch(), has_files ? EFI_SUCCESS : EFI_NOT_FOUND);
    EXPECT_EQ(m.initrd().value_or("none"), has_files ? "file" : "none");
    EXPECT_EQ(m.console, has_files ? from_files : failed(EFI_NOT_FOUND));
  }
}

TEST(Initrd, StaysWithinReachOfTheKernel) {
  checked_machine m;
  initrd_provider& provider = add_initrd_provider("");
  provider.announced = 1;
  const tpm& chip = m.add<tpm>();
  constexpr uint64_t limit = 0x40000000 + (1UL << 47);  // from the gigabyte that holds the kernel
  m.before("LoadFile", 1, [&] { m.ram.layout.push_back(region(limit - 0x100000, 0x200000)); });
  m.before("LoadFile", 2, [&] { m.ram.layout.pop_back(); });
  ASSERT_EQ(m.boot(), EFI_SUCCESS);
  EXPECT_EQ(bytes_at(m.table(VELTO_EFI_INITRD_MEDIA_GUID), 16), pack(limit - 0x10000, 0UL));
  EXPECT_THAT(chip.measured, IsEmpty()) << "an empty initrd is not measured";
}

}  // namespace
}  // namespace velto
