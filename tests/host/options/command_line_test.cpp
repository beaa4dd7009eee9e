/*
 * Checks how the UTF-16 load options become the UTF-8 command line: conversion, the limit of 2047
 * bytes, and what happens when memory runs out. Tests put options into the loaded image, ask for
 * the text and compare it with the one pool block that may remain.
 */
#include "options/command_line.h"

#include "checked_machine.h"

namespace velto {
namespace {

TEST(CommandLine, Conversion) {
  const auto narrow = [](size_t count) { return std::string(count, 'x'); };
  const auto wide = [](size_t count) { return std::u16string(count, 'x'); };
  // A newline or a null character ends the text. Text over the limit is cut back to an unquoted
  // space, so that no option is passed on in part: 2 + 2042 + 4 bytes make 2048, one too many, and
  // only "a" remains. Without such a space nothing is left.
  const struct {
    std::u16string options;
    std::string text;
    bool cut;
    // Bytes that the block has beyond the text and its terminator.
    size_t unused;
  } cases[] = {
      {u"", ""},
      {u"a \"b\"\nc", "a \"b\""},
      {u"a\0b"s, "a"},
      {u"\u00e9\u20ac\U0001f600\xdc00\xd800x", "\u00e9\u20ac\U0001f600\ufffd\ufffdx"},
      {u"a\xd800", "a"},
      {u"a\xd800\n\xdc00", "a", false, 3},
      {wide(2047), narrow(2047)},
      {wide(2047) + u" ", narrow(2047), true},
      {u"a \t" + wide(2045), "a ", true},
      {u"a \"b c\u00a0" + wide(2048), "a", true},
      {u"a\u00a0\u0120" + wide(2048), "", true},
      {u"a " + wide(2042) + u"\U0001f600", "a", true},
  };
  for (const auto& c : cases) {
    checked_machine m;
    m.set_options(c.options);
    char* text = nullptr;
    ASSERT_EQ(efi_obtain_command_line(&m.loaded_image, &text), EFI_SUCCESS);
    EXPECT_EQ(text, c.text);
    EXPECT_THAT(m.ram.pool, ElementsAre(testing::Pair(text, block{c.text.size() + 1 + c.unused, EfiLoaderData})));
    const std::string message = "Command line is too long: truncated to " + std::to_string(c.text.size()) + " bytes";
    EXPECT_EQ(m.console, c.cut ? error(message) : "");
  }
}

TEST(CommandLine, NullOptionsAreEmptyWhateverTheirSize) {
  checked_machine m;
  // The pointer stays null while the size claims data, so the pointer has to decide. An empty text
  // still takes an allocation of its own.
  m.loaded_image.LoadOptionsSize = 8;
  EXPECT_STREQ(efi_load_options_to_utf8(&m.loaded_image), "");
  EXPECT_THAT(m.calls, ElementsAre("AllocatePool"));
}

TEST(CommandLine, EachFailedAllocationIsReported) {
  const struct {
    // The allocations follow the order of work: converting the options, parsing them, then parsing
    // the built-in command line.
    size_t nth;
    EFI_STATUS status;
    const char* message;
  } cases[] = {{1, EFI_OUT_OF_RESOURCES, "getting command line via LOADED_IMAGE_PROTOCOL"},
               {2, EFI_DEVICE_ERROR, "Failed to parse EFI load options"},
               {3, EFI_DEVICE_ERROR, "Failed to parse built-in command line"}};
  for (const auto& c : cases) {
    checked_machine m;
    m.fail("AllocatePool", EFI_DEVICE_ERROR, c.nth);
    char* text = nullptr;
    EXPECT_EQ(efi_obtain_command_line(&m.loaded_image, &text), c.status);
    // Even when the conversion succeeded and a later step failed, the caller gets no text and has
    // nothing to free.
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(m.console, error(c.message));
    EXPECT_THAT(m.leaks(), IsEmpty());
  }
}

}  // namespace
}  // namespace velto
