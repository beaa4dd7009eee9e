/*
 * Runs efi_install_random_seed_table on a simulated machine and compares the published table with
 * the expected bytes. The seed can come from a firmware generator, a stored variable and an
 * earlier table, joined in that order. Each test builds a machine, arranges for calls to fail or
 * data to change, makes the call once and then looks at the table and at what else the attempt
 * left behind. The arrangements must come before the call, because they take effect while it runs.
 */
#include "inputs/seed.h"

#include "checked_machine.h"
#include "fake/platform.h"
#include "kernel_records.h"

namespace velto {
namespace {

const std::string fresh(32, 'R');
const std::string no_seed = warning("Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable");
const std::string no_memory = warning("Failed to allocate memory for RNG seed.");
const std::string retaining = "EFI stub: WARNING: Retaining bootloader-supplied seed only";
const std::string key = machine::variable_key(u"RandomSeed", VELTO_SEED_TABLE_GUID);

// A table is a 32-bit byte count followed by the seed itself, so "stored" makes a block of 4 + 6 =
// 10 bytes.
std::string table_of(const std::string& seed) { return pack(static_cast<uint32_t>(seed.size())) + seed; }

// An empty string stands for a source that the machine lacks.
struct seed_machine : checked_machine {
  seed_machine(bool has_rng, const std::string& stored, const std::string& previous) {
    if (has_rng) generator = &add<rng>();
    if (!stored.empty()) variables[key] = {stored};
    // The earlier table is a pool block like the loader's own, so freed_pool can show whether it
    // was released and what it still held at that moment.
    if (!previous.empty()) publish(VELTO_SEED_TABLE_GUID, ram.give_pool(table_of(previous), EfiACPIReclaimMemory));
  }

  // Returns the whole allocation, not just the length that the header declares. Bytes left over
  // behind a shortened seed therefore take part in the comparison.
  std::string published_block() {
    const void* seed = table(VELTO_SEED_TABLE_GUID);
    if (!seed) return "none";
    EXPECT_EQ(ram.pool[seed].type, EfiACPIReclaimMemory);
    return bytes_at(seed, ram.pool[seed].size);
  }

  // Stays null on a machine without a generator, so check has_rng before following it.
  const rng* generator = nullptr;
};

TEST(Seed, JoinsItsSourcesAndDestroysTheirCopies) {
  // An earlier seed of 512 bytes is still joined. One of 513 is ignored, and its table is not
  // freed.
  const struct {
    bool has_rng;
    std::string stored, previous, seed;
    bool previous_freed;
  } cases[] = {
      {true, "", "", fresh},
      {true, "stored", "previous", fresh + "storedprevious", true},
      {false, "stored", pattern(512), "stored" + pattern(512), true},
      {true, "", pattern(513), fresh},
  };
  for (const auto& c : cases) {
    seed_machine m(c.has_rng, c.stored, c.previous);
    EXPECT_EQ(efi_install_random_seed_table(), EFI_SUCCESS);
    EXPECT_EQ(m.published_block(), table_of(c.seed));
    EXPECT_THAT(m.variables, IsEmpty());
    // The count converts from a bool, giving one freed block or none. For "previous" that block
    // still has its size field of 8, followed by eight zero bytes.
    EXPECT_EQ(m.ram.freed_pool, strings(c.previous_freed, table_of(std::string(c.previous.size(), '\0'))));
    if (c.has_rng) EXPECT_THAT(m.generator->asked_for_raw, ElementsAre(true));
    EXPECT_EQ(m.console, "");
  }
}

TEST(Seed, DoesWithoutASourceThatFails) {
  const std::string wiped(6, '\0');
  // The block is sized before the sources are read. If the generator fails, the 4 + 6 bytes in use
  // are followed by 32 that were never written. A variable that cannot be read or deleted is not
  // used, and its six bytes are zeroed.
  const struct {
    const char* call;
    // The first GetVariable call asks for the size and the second reads the data, so failing the
    // second hits the read.
    size_t nth;
    EFI_STATUS status;
    std::string block;
    bool variable_stays;
  } cases[] = {
      {"GetRNG", 1, EFI_UNSUPPORTED, table_of(fresh + "stored")},
      {"GetRNG", 1, EFI_DEVICE_ERROR, table_of("stored") + std::string(32, junk)},
      {"GetVariable", 2, EFI_DEVICE_ERROR, table_of(fresh) + wiped, true},
      {"SetVariable", 1, EFI_DEVICE_ERROR, table_of(fresh) + wiped, true},
  };
  for (const auto& c : cases) {
    seed_machine m(true, "stored", "");
    m.fail(c.call, c.status, c.nth);
    EXPECT_EQ(efi_install_random_seed_table(), EFI_SUCCESS);
    EXPECT_EQ(m.published_block(), c.block) << c.call;
    EXPECT_EQ(m.variables.size(), c.variable_stays);
    // After EFI_UNSUPPORTED the request is repeated without asking for raw output. Another error
    // brings no such second attempt.
    EXPECT_THAT(m.generator->asked_for_raw, testing::Each(c.status != EFI_UNSUPPORTED));
  }
}

TEST(Seed, AFailureKeepsThePreviousTable) {
  const struct {
    bool has_rng;
    const char* call;
    EFI_STATUS status;
    std::string console;
    size_t wiped;
  } cases[] = {
      {false, "", EFI_NOT_FOUND, ""},
      {true, "AllocatePool", EFI_DEVICE_ERROR, no_memory + retaining},
      {true, "GetRNG", EFI_DEVICE_ERROR, no_seed + retaining, 1},
      {true, "InstallConfigurationTable", EFI_DEVICE_ERROR, no_seed + retaining, 1},
  };
  for (const auto& c : cases) {
    seed_machine m(c.has_rng, "", "previous");
    // The empty name in the first case matches no call. That case fails because an earlier table
    // alone gives nothing new to install.
    m.fail(c.call, EFI_DEVICE_ERROR);
    EXPECT_EQ(efi_install_random_seed_table(), c.status);
    EXPECT_EQ(m.published_block(), table_of("previous"));
    EXPECT_EQ(m.console, c.console);
    // The abandoned block had 4 + 32 + 8 = 44 bytes, and all of them, the size field included,
    // must be zero when it is freed.
    EXPECT_EQ(m.ram.freed_pool, strings(c.wiped, std::string(44, '\0')));
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

TEST(Seed, AVariableThatChangesAfterTheProbeGivesNoTableAndNoSuccess) {
  const std::pair<std::string, EFI_STATUS> cases[] = {{"", EFI_NOT_FOUND}, {pattern(100), EFI_BUFFER_TOO_SMALL}};
  for (const auto& c : cases) {
    seed_machine m(false, "stored", "");
    // Swaps the variable between the size query and the read. The buffer was made for six bytes,
    // so 100 no longer fit.
    m.before("GetVariable", 2, [&] { m.variables[key] = {c.first}; });
    EXPECT_EQ(efi_install_random_seed_table(), c.second);
    EXPECT_EQ(m.published_block(), "none");
    EXPECT_EQ(m.console, no_seed);
  }
}

TEST(Seed, AHugeVariableCannotWrapTheSize) {
  seed_machine m(true, "", "");
  // Adding the 32 generator bytes to this size would wrap round to 23, and a tiny block would then
  // be allocated for a huge seed.
  m.system_table.RuntimeServices->GetVariable = [](auto*, auto*, uint32_t*, uint64_t* size, void*) {
    *size = UINT64_MAX - 8;
    return EFI_BUFFER_TOO_SMALL;
  };
  EXPECT_EQ(efi_install_random_seed_table(), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(m.console, no_memory);
}

}  // namespace
}  // namespace velto
