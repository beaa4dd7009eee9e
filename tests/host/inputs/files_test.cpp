#include "inputs/files.h"

#include "checked_machine.h"
#include "fake/storage.h"
#include "firmware/pages.h"

namespace velto {
namespace {

constexpr uint64_t untouched = 1;
const std::string disk = path_node(1, 1, "disk");

std::string file_node(const std::u16string& path) { return path_node(4, 4, bytes_of(path)); }

struct files_machine : checked_machine {
  volume& own = add_own_volume();
  volume& other = add_volume_at(disk);
  uint64_t address = untouched;
  uint64_t size = untouched;

  EFI_STATUS load(const std::u16string& options, uint64_t soft = no_address_limit, uint64_t hard = no_address_limit) {
    set_options(options);
    return efi_load_files_from_option(&loaded_image, u"f=", 4, soft, hard, &address, &size);
  }

  void expect_loaded(const std::string& contents) {
    EXPECT_TRUE(bytes_at(address, size) == contents);
    efi_release_pages(size, address);
    EXPECT_THAT(leaks(), IsEmpty());
  }

  void expect_nothing_held() {
    EXPECT_EQ(address, untouched);
    EXPECT_EQ(size, untouched);
    EXPECT_THAT(leaks(), IsEmpty());
  }
};

TEST(Files, Names) {
  const std::u16string longest(255, 'n');
  const std::pair<std::u16string, std::vector<std::u16string>> cases[] = {
      {u"", {}},
      {u"F=a f=", {}},
      {u"f=b xf=a", {u"b", u"a"}},
      {u"f=//\\boot/x\ty\r\"z w", {u"boot\\x\ty\r\"z"}},
      {u"f=a\nf=b\0f=c -- f=d"s, {u"a", u"b", u"c", u"d"}},
      {u"f= f=/", {u"", u""}},
      {u"f=f=a", {u"f=a"}},
      {u"f=" + longest + u"f=rest", {longest, u"rest"}},
  };
  for (const auto& [options, names] : cases) {
    files_machine m;
    for (const std::u16string& name : names) m.own.files[name] = {};
    EXPECT_EQ(m.load(options), EFI_NOT_READY) << "the files are empty";
    EXPECT_EQ(m.own.opened, names);
    EXPECT_EQ(m.address | m.size, 0);
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

TEST(Files, NullArguments) {
  files_machine m;
  m.loaded_image.LoadOptionsSize = 100;
  EXPECT_EQ(efi_load_files_from_option(&m.loaded_image, u"f=", 4, 0, 0, nullptr, &m.size), EFI_INVALID_PARAMETER);
  EXPECT_EQ(efi_load_files_from_option(&m.loaded_image, u"f=", 4, 0, 0, &m.address, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(efi_load_files_from_option(&m.loaded_image, u"f=", 4, 0, 0, &m.address, &m.size), EFI_NOT_READY);
}

TEST(Files, AreJoinedInABlockThatGrowsOnlyWhenItMust) {
  const struct {
    size_t first, second, allocations;
  } cases[] = {{0xa000, 0x6000, 1}, {0x10000, 1, 2}, {0, 5, 1}, {3, 0x21000, 2}};
  for (const auto& c : cases) {
    files_machine m;
    m.own.files = {{u"a", {pattern(c.first, 1)}}, {u"empty", {}}, {u"b", {pattern(c.second, 2)}}};
    ASSERT_EQ(m.load(u"f=a f=empty f=b"), EFI_SUCCESS);
    EXPECT_EQ(m.count_of("AllocatePages"), c.allocations);
    m.expect_loaded(pattern(c.first, 1) + pattern(c.second, 2));
  }
}

TEST(Files, SoftLimitYieldsToTheHardOneOnlyForLackOfRoom) {
  constexpr uint64_t low = ram_base + 0xfffff;
  constexpr uint64_t high = ram_base + 0x1fffff;
  const struct {
    uint64_t soft, hard;
    EFI_STATUS first_try;
    uint64_t address;
  } cases[] = {{low, high, EFI_SUCCESS, ram_base + 0xf0000},
               {high, low, EFI_SUCCESS, ram_base + 0xf0000},
               {low, high, EFI_OUT_OF_RESOURCES, ram_base + 0x1f0000},
               {low, high, EFI_NOT_FOUND, untouched}};
  for (const auto& c : cases) {
    files_machine m;
    m.own.files[u"a"] = {"a"};
    m.fail("AllocatePages", c.first_try, 1);
    EXPECT_EQ(m.load(u"f=a", c.soft, c.hard), c.address != untouched ? EFI_SUCCESS : c.first_try);
    EXPECT_EQ(m.address, c.address);
  }
}

TEST(Files, DevicePathTextsLeadToTheirVolume) {
  const std::u16string longest(255, 'n');
  const std::pair<std::string, std::u16string> cases[] = {
      {file_node(u"/dir/x\0"s), u"\\dir\\x"},        {file_node(u"x"), u"x"},
      {path_node(4, 4, bytes_of(u"x") + "y"), u"x"}, {file_node(longest + u"beyond"), longest},
      {pack('\4', '\4', uint16_t{3}), u""},
  };
  for (const auto& [node, name] : cases) {
    files_machine m;
    m.add<path_converter>().paths = {{u"Disk()/text", disk + node}, {u"own", file_node(u"elsewhere")}};
    m.other.files[name] = {"other "};
    m.own.files = {{u"own", {"own "}}, {u"unconverted", {"too"}}};
    ASSERT_EQ(m.load(u"f=Disk()/text f=own f=unconverted"), EFI_SUCCESS);
    EXPECT_EQ(m.count_of("LocateProtocol"), 1);
    EXPECT_EQ(m.console, "");
    m.expect_loaded("other own too");
  }
}

TEST(Files, AVolumeThatIsNotThereFallsBackToTheOwnOne) {
  for (const EFI_STATUS status : {EFI_NOT_FOUND, EFI_UNSUPPORTED}) {
    files_machine m;
    m.add<path_converter>().paths[u"text"] = disk + file_node(u"x");
    m.own.files = {{u"a", {"a"}}, {u"x", {"x"}}};
    m.fail("OpenVolume", status, 2);
    ASSERT_EQ(m.load(u"f=a f=text"), EFI_SUCCESS);
    EXPECT_EQ(m.console, error("Failed to open volume"));
    m.expect_loaded("ax");
  }
}

TEST(Files, AFailedCallReleasesEverything) {
  const struct {
    const char16_t* second;
    const char *call, *message;
  } cases[] = {{u"text", "OpenVolume", "Failed to open volume"},
               {u"d/b", "HandleProtocol", "Failed to handle fs_proto"},
               {u"d/b", "OpenVolume", "Failed to open volume"},
               {u"d/b", "Open", "Failed to open file: d\\b"},
               {u"d/b", "GetInfo", "Failed to get file info"},
               {u"d/b", "AllocatePages", "Failed to allocate memory for files"},
               {u"d/b", "Read", "Failed to read file"}};
  for (const auto& c : cases) {
    for (const EFI_STATUS status : {EFI_DEVICE_ERROR, EFI_NOT_READY}) {
      files_machine m;
      m.add<path_converter>().paths[u"text"] = disk + file_node(u"x");
      m.own.files = {{u"a", {"a"}}, {u"d\\b", {pattern(0x10000)}}};
      m.fail(c.call, status, 2);
      EXPECT_EQ(m.load(u"f=a f="s + c.second), status == EFI_NOT_READY ? EFI_LOAD_ERROR : status) << c.call;
      EXPECT_EQ(m.console, error(c.message));
      m.expect_nothing_held();
    }
  }
}

TEST(Files, BadInputReleasesEverything) {
  const struct {
    const char16_t* second;
    uint64_t claimed;
    EFI_STATUS status;
    std::string console;
  } cases[] = {
      {u"device", 0, EFI_LOAD_ERROR, warning("Unexpected device path node type: (7f, ff)")},
      {u"vendor", 0, EFI_LOAD_ERROR, warning("Unexpected device path node type: (4, 3)")},
      {u"missing", 0, EFI_NOT_FOUND, error("Failed to open file: missing")},
      {u"b", 3, EFI_LOAD_ERROR, error("Failed to read file")},
      {u"b", 5, EFI_LOAD_ERROR, error("Failed to read file")},
      {u"b", UINT64_MAX, EFI_OUT_OF_RESOURCES, error("Failed to allocate memory for files")},
      {u"b", UINT64_MAX - 0x100, EFI_OUT_OF_RESOURCES, error("Failed to allocate memory for files")},
  };
  for (const auto& c : cases) {
    files_machine m;
    m.add<path_converter>().paths = {{u"device", disk}, {u"vendor", disk + path_node(4, 3, "")}};
    m.own.files = {{u"a", {"aa"}}, {u"b", {"four", c.claimed, 4}}};
    EXPECT_EQ(m.load(u"f=a f="s + c.second), c.status);
    EXPECT_EQ(m.console, c.console);
    m.expect_nothing_held();
  }
}

}  // namespace
}  // namespace velto
