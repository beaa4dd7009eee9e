#include "handoff/pci_dma.h"

#include "checked_machine.h"
#include "fake/devices.h"

namespace velto {
namespace {

constexpr uint16_t bridge = 0x0604;
constexpr uint16_t vga = 0x0300;
constexpr uint16_t network = 0x0200;

TEST(PciDma, StopsOnlyOnRequest) {
  const struct {
    uint64_t bus;
    uint16_t device_class, command;
    bool stays_connected;
    uint16_t stopped_command;
  } functions[] = {{0, bridge, 0x0147, true, 0x0143}, {0, network, 7, true, 7}, {1, bridge, 7, false, 3},
                   {1, bridge, 3, false, 3},          {2, vga, 7, true, 7},     {2, network, 7, false, 7}};
  for (const bool requested : {true, false}) {
    checked_machine m;
    std::vector<const pci_function*> added;
    for (const auto& f : functions) added.push_back(&m.add<pci_function>(f.bus, f.device_class, f.command));
    if (requested) m.set_options(u"efi=disable_early_pci_dma");
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    for (size_t i = 0; i < added.size(); ++i) {
      EXPECT_EQ(added[i]->connected, !requested || functions[i].stays_connected) << i;
      EXPECT_EQ(added[i]->command, requested ? functions[i].stopped_command : functions[i].command) << i;
    }
    EXPECT_EQ(m.count_of("Pci.Write"), requested ? 2 : 0);
    EXPECT_EQ(m.count_of("ExitBootServices"), 1) << "the exit map is taken afterwards";
  }
}

TEST(PciDma, AFailureSkipsOneFunctionInOnePass) {
  const struct {
    const char* call;
    size_t nth;
    bool connected;
    uint16_t command;
    std::string console = "";
  } cases[] = {
      {"HandleProtocol", 1, true, 3},  {"GetLocation", 1, true, 3},
      {"Pci.Read", 1, true, 3},        {"DisconnectController", 1, true, 3},
      {"HandleProtocol", 3, false, 7}, {"Pci.Read", 3, false, 7},
      {"Pci.Read", 4, false, 7},       {"Pci.Write", 1, false, 7, error("Failed to disable PCI busmastering")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    checked_machine m;
    const auto& first = m.add<pci_function>(1, bridge, 7);
    const auto& second = m.add<pci_function>(2, bridge, 7);
    m.fail(c.call, EFI_DEVICE_ERROR, c.nth);
    efi_quiesce_pci_dma();
    EXPECT_EQ(std::pair(first.connected, first.command), std::pair(c.connected, c.command));
    EXPECT_TRUE(!second.connected && second.command == 3);
    EXPECT_EQ(m.console, c.console);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

TEST(PciDma, AMachineWithoutPciIsReportedAndBoots) {
  checked_machine m;
  m.set_options(u"efi=disable_early_pci_dma");
  EXPECT_EQ(m.boot(), EFI_SUCCESS);
  EXPECT_EQ(m.console, error("Failed to locate PCI I/O handles"));
}

}  // namespace
}  // namespace velto
