// The C library's comparing and searching functions, with their usual meaning.
#pragma once

#include <stddef.h>

namespace velto {

int memcmp(const void* a, const void* b, size_t length);
const void* memchr(const void* bytes, int value, size_t length);
size_t strlen(const char* text);
size_t strnlen(const char* text, size_t limit);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, size_t limit);
const char* strstr(const char* text, const char* word);
const char* strrchr(const char* text, int character);

// What follows the prefix, or null when the text does not begin with it.
const char* after_prefix(const char* text, const char* prefix);

}  // namespace velto
