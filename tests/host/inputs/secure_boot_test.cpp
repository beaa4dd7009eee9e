#include "inputs/secure_boot.h"

#include "checked_machine.h"
#include "firmware/log.h"

namespace velto {
namespace {

TEST(SecureBoot, State) {
  constexpr const char* absent = "";
  const struct {
    std::string secure_boot, setup_mode;
    variable mok;
    int state;
    size_t reads;
  } cases[] = {
      {absent, "\0"s, {}, 2, 1},      {"\1\1", absent, {}, 1, 1},     {"\0"s, "\0"s, {}, 2, 2},
      {"\1", "\1", {}, 2, 2},         {"\1", "\2", {}, 3, 3},         {"\1", absent, {}, 3, 3},
      {"\1", "\1\1", {"\1\1"}, 3, 3}, {"\1", "\0"s, {"\1", 6}, 2, 3}, {"\1", "\0"s, {"\1", 7}, 3, 3},
      {"\1", "\0"s, {"\2", 6}, 3, 3},
  };
  const std::string messages[] = {"", error("Could not determine UEFI Secure Boot status."), "",
                                  info("UEFI Secure Boot is enabled.")};
  for (const auto& c : cases) {
    checked_machine m;
    console_log_threshold = log_threshold_debug;
    m.variables = {{machine::variable_key(u"SecureBoot", EFI_GLOBAL_VARIABLE), {c.secure_boot}},
                   {machine::variable_key(u"SetupMode", EFI_GLOBAL_VARIABLE), {c.setup_mode}},
                   {machine::variable_key(u"MokSBStateRT", MOK_STATE_VENDOR_GUID), c.mok}};
    std::erase_if(m.variables, [](const auto& entry) { return entry.second.data.empty(); });
    EXPECT_EQ(efi_query_secure_boot_state(), c.state) << &c - cases;
    EXPECT_EQ(m.calls, strings(c.reads, "GetVariable"));
    EXPECT_EQ(m.console, messages[c.state]);
  }
}

}  // namespace
}  // namespace velto
