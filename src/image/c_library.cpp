// The C names that zstd, libfdt and the compiler's own copies link against.

#include <string.h>

#include "firmware/memory.h"
#include "firmware/strings.h"

void* memcpy(void* destination, const void* source, size_t length) {
  return velto::memmove(destination, source, length);
}
void* memmove(void* destination, const void* source, size_t length) {
  return velto::memmove(destination, source, length);
}
void* memset(void* destination, int value, size_t length) { return velto::memset(destination, value, length); }
int memcmp(const void* a, const void* b, size_t length) { return velto::memcmp(a, b, length); }
void* memchr(const void* bytes, int value, size_t length) {
  return const_cast<void*>(velto::memchr(bytes, value, length));
}
size_t strlen(const char* text) { return velto::strlen(text); }
size_t strnlen(const char* text, size_t limit) { return velto::strnlen(text, limit); }
char* strrchr(const char* text, int character) { return const_cast<char*>(velto::strrchr(text, character)); }
