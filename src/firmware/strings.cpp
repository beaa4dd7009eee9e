#include "firmware/strings.h"

#include <stdint.h>

namespace velto {

int memcmp(const void* a, const void* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const int difference = static_cast<const uint8_t*>(a)[i] - static_cast<const uint8_t*>(b)[i];
    if (difference != 0) return difference;
  }
  return 0;
}

const void* memchr(const void* bytes, int value, size_t length) {
  for (const auto* at = static_cast<const uint8_t*>(bytes); length > 0; ++at, --length) {
    if (*at == static_cast<uint8_t>(value)) return at;
  }
  return nullptr;
}

size_t strlen(const char* text) { return strnlen(text, SIZE_MAX); }

size_t strnlen(const char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

int strcmp(const char* a, const char* b) { return strncmp(a, b, SIZE_MAX); }

int strncmp(const char* a, const char* b, size_t limit) {
  for (size_t i = 0; i < limit; ++i) {
    const int difference = static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
    if (difference != 0 || a[i] == '\0') return difference;
  }
  return 0;
}

const char* strstr(const char* text, const char* word) {
  const size_t length = strlen(word);
  do {
    if (strncmp(text, word, length) == 0) return text;
  } while (*text++ != '\0');
  return nullptr;
}

const char* strrchr(const char* text, int character) {
  const char* last = nullptr;
  do {
    if (*text == static_cast<char>(character)) last = text;
  } while (*text++ != '\0');
  return last;
}

const char* after_prefix(const char* text, const char* prefix) {
  const size_t length = strlen(prefix);
  return strncmp(text, prefix, length) == 0 ? text + length : nullptr;
}

}  // namespace velto
