/*
 * Writes text to the firmware's console and waits for a key with a time limit. UTF-8 is decoded
 * one character at a time, stored as UTF-16 in a small stack buffer, and sent when that is nearly
 * full or the text ends. The wait creates a timer event, blocks on it together with the keyboard's
 * event, and closes it whether the wait succeeded or not.
 */
#include "firmware/console.h"

#include "firmware/system_table.h"
#include "firmware/unicode.h"

namespace velto {
namespace {

constexpr size_t buffer_units = 128;
constexpr size_t flush_at_units = buffer_units - 2;  // one character adds up to two units, and a NUL must still fit
constexpr uint64_t timer_ticks_per_microsecond = 10;

// Steps over one byte at first, and over the rest only when the sequence has proved valid, so the
// bytes behind a bad first one are decoded afresh.
char32_t take_utf8_character(const char** text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>((*text)++);
  const uint8_t first = bytes[0];
  const int length = __builtin_clz(~(uint32_t{first} << 24));  // its leading ones
  if (length < 2 || length > longest_utf8_sequence) return first;

  // For E2 82 AC, length is 3 and the first byte gives 2; the two rounds turn that into 0x82 and
  // then 0x20ac.
  char32_t code_point = first & (0x7f >> length);
  for (int i = 1; i < length; ++i) {
    // A NUL fails this test too, so nothing behind the terminator is read.
    if ((bytes[i] & ~continuation_mask) != continuation_mark) return first;
    code_point = code_point << continuation_bits | (bytes[i] & continuation_mask);
  }
  // The length test refuses overlong forms: C0 80 would decode to 0 and end the buffer's text
  // early.
  if (code_point > last_code_point || is_surrogate(code_point) || utf8_length(code_point) != length) return first;

  *text += length - 1;
  return code_point;
}

EFI_STATUS wait_for_key_or_timer(EFI_EVENT timer, uint64_t microseconds, EFI_INPUT_KEY* key) {
  EFI_STATUS status = boot_services()->SetTimer(timer, TimerRelative, microseconds * timer_ticks_per_microsecond);
  if (status != EFI_SUCCESS) return status;

  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = firmware_system_table->ConIn;
  EFI_EVENT events[] = {input->WaitForKey, timer};
  uint64_t signalled = 0;
  status = boot_services()->WaitForEvent(2, events, &signalled);
  if (status != EFI_SUCCESS) return status;
  // Index 0 is the key event, by its place in the array.
  return signalled == 0 ? input->ReadKeyStroke(input, key) : EFI_TIMEOUT;
}

}  // namespace

void efi_console_write_utf8(const char* text) {
  char16_t buffer[buffer_units] = {};
  size_t pending = 0;
  while (*text != '\0') {
    const char32_t character = take_utf8_character(&text);
    if (character == '\n') buffer[pending++] = '\r';
    if (character < first_paired_code_point) {
      buffer[pending++] = static_cast<char16_t>(character);
    } else {
      // U+1F600 has the offset 0xf600 and becomes D83D DE00.
      const char32_t offset = character - first_paired_code_point;
      buffer[pending++] = static_cast<char16_t>(first_high_surrogate + (offset >> surrogate_bits));
      buffer[pending++] = static_cast<char16_t>(first_low_surrogate + (offset & surrogate_mask));
    }

    if (*text == '\0' || pending >= flush_at_units) {
      buffer[pending] = 0;
      (void)efi_console_write_utf16(buffer);  // a console that refuses text cannot be told so
      pending = 0;
    }
  }
}

EFI_STATUS efi_console_write_utf16(const char16_t* text) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = firmware_system_table->ConOut;
  return console->OutputString(console, text);
}

EFI_STATUS efi_wait_key_timeout(uint64_t microseconds, EFI_INPUT_KEY* key) {
  if (!firmware_system_table->ConIn) return EFI_UNSUPPORTED;

  EFI_EVENT timer = nullptr;
  EFI_STATUS status = boot_services()->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
  if (status != EFI_SUCCESS) return status;
  status = wait_for_key_or_timer(timer, microseconds, key);
  (void)boot_services()->CloseEvent(timer);
  return status;
}

}  // namespace velto
