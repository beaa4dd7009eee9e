#include "inputs/measure.h"

#include "checked_machine.h"
#include "fake/measurement.h"
#include "firmware/random.h"
#include "options/command_line.h"

namespace velto {
namespace {

TEST(Measure, TheTpmGetsAllOfTheRawLoadOptions) {
  checked_machine m;
  const auto& guest = m.add<confidential_guest>();
  const auto& chip = m.add<tpm>();
  m.set_options(u"");
  EXPECT_STREQ(efi_load_options_to_utf8(&m.loaded_image), "");
  const std::string options = bytes_of(u"a\nb\0c"s) + "d";
  m.set_raw_options(options);
  EXPECT_STREQ(efi_load_options_to_utf8(&m.loaded_image), "a");
  const std::string event = pack(52U, 14U, uint16_t{1}, 9U, 6U, 0x8f3b22edU, 26U, "LOADED_IMAGE::LoadOptions");
  EXPECT_THAT(chip.measured, ElementsAre(measurement{options, event}));
  EXPECT_THAT(guest.measured, IsEmpty());
}

TEST(Measure, AConfidentialGuestUsesItsOwnRegister) {
  checked_machine m;
  EXPECT_EQ(efi_measure_into_pcr("data", 4, initrd_event), EFI_UNSUPPORTED);
  const auto& guest = m.add<confidential_guest>();
  EXPECT_EQ(efi_measure_into_pcr("data", 4, initrd_event), EFI_SUCCESS);
  const std::string event = pack(39U, 14U, uint16_t{1}, 3U, 6U, 0x8f3b22ecU, 13U, "Velto initrd");
  EXPECT_THAT(guest.measured, ElementsAre(measurement{"data", event}));
  EXPECT_EQ(m.console, "");
  EXPECT_THAT(m.leaks(), IsEmpty());
}

TEST(Measure, AProtocolLocatedWithoutAnInterfaceIsAbsent) {
  checked_machine m;
  m.system_table.BootServices->LocateProtocol = [](const EFI_GUID*, void*, void** protocol) {
    *protocol = nullptr;
    return EFI_SUCCESS;
  };
  EXPECT_EQ(efi_measure_into_pcr("data", 4, initrd_event), EFI_UNSUPPORTED);
  uint32_t seed = 0;
  EXPECT_EQ(efi_get_random_bytes(sizeof(seed), &seed), EFI_NOT_FOUND);
  EXPECT_EQ(m.boot(), EFI_SUCCESS) << "the event log and every other step get the same answer";
  EXPECT_EQ(m.console, "");
}

TEST(Measure, AFailureWarnsAndIsPassedOn) {
  for (const char* call : {"MapPcrToMrIndex", "AllocatePool", "HashLogExtendEvent"}) {
    checked_machine m;
    m.add<confidential_guest>();
    m.fail(call, EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(efi_measure_into_pcr("data", 4, load_options_event), EFI_OUT_OF_RESOURCES) << call;
    EXPECT_EQ(m.console, warning("Failed to measure data for event 1: 0x8000000000000009"));
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

}  // namespace
}  // namespace velto
