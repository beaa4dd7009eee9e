#include "checked_machine.h"
#include "fake/platform.h"
#include "kernel_records.h"

namespace velto {
namespace {

const std::string quirk_warning = warning("Working around broken SetVirtualAddressMap()");

size_t count_in_plain_boot(const std::string& call) {
  checked_machine m;
  EXPECT_EQ(m.boot(), EFI_SUCCESS);
  return m.count_of(call);
}

TEST(PlatformCheck, KeepsTheVirtualMapForKnownProcessorsOnly) {
  const struct {
    uint32_t id;
    uint8_t version;
    strings names;
    bool known;
  } cases[] = {
      {0x0a160001, 1, {"x"}, true},
      {0x0a16fff2, 9, {"x"}, true},
      {0x0a160003, 1, {"x"}, false},
      {0x0a170001, 1, {"x"}, false},
      {0, 2, {"x", "eMAG 8180"}, true},
      {0, 0, {"eMAG", "x"}, true},
      {0, 1, {"Ampere(TM) Altra(TM) Processor Q80"}, true},
      {0, 1, {"Ampere(TM) Altra(TM)", "eMAG"}, false},
      {0, 2, {"eMAG"}, false},
      {0, 4, {"x", "", "eMAG"}, false},
  };
  for (const auto& c : cases) {
    checked_machine m;
    m.add<smbios>(c.id, c.version, c.names);
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    EXPECT_EQ(m.virtual_map.has_value(), c.known) << c.id << c.names[0];
    EXPECT_EQ(m.console, c.known ? quirk_warning : "");
  }
}

TEST(PlatformCheck, OptionAndRuntimePropertiesOverruleTheProcessor) {
  const struct {
    const char16_t* options;
    uint32_t supported;
    bool mapped;
  } cases[] = {{u"", 0x80, true}, {u"", ~0x80U, false}, {u"efi=novamap", 0x80, false}};
  for (const auto& c : cases) {
    checked_machine m;
    add_processor_needing_virtual_map();
    m.set_options(c.options);
    EFI_RT_PROPERTIES_TABLE properties{1, 8, c.supported};
    m.publish(EFI_RT_PROPERTIES_TABLE_GUID, &properties);
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    EXPECT_EQ(m.virtual_map.has_value(), c.mapped);
    EXPECT_EQ(m.console, quirk_warning);
  }
}

TEST(Memreserve, IsPublishedEmpty) {
  checked_machine m;
  ASSERT_EQ(m.boot(), EFI_SUCCESS);
  const void* head = m.table(VELTO_MEMRESERVE_CONFIG_TABLE_GUID);
  ASSERT_EQ(m.ram.pool[head], (block{16, EfiLoaderData}));
  EXPECT_EQ(bytes_at(head, 16), std::string(16, '\0'));
}

TEST(Memreserve, TheBootGoesOnWithoutIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"AllocatePool", "Failed to allocate memreserve entry!"},
      {"InstallConfigurationTable", "Failed to install memreserve config table!"}};
  for (const auto& [call, message] : cases) {
    const size_t last_but_the_exit_maps = count_in_plain_boot(call) - 1;
    checked_machine m;
    m.fail(call, EFI_DEVICE_ERROR, last_but_the_exit_maps);
    ASSERT_EQ(m.boot(), EFI_SUCCESS);
    EXPECT_EQ(m.table(VELTO_MEMRESERVE_CONFIG_TABLE_GUID), nullptr);
    EXPECT_EQ(m.ram.pool.size(), 2) << "the command line and the exit map";
    EXPECT_EQ(m.console, error(message));
  }
}

}  // namespace
}  // namespace velto
