// The tests keep raw bytes in strings.
#pragma once

#include <cstdint>
#include <string>

namespace velto::fake {

inline std::string bytes_at(const void* address, size_t size) { return {static_cast<const char*>(address), size}; }
inline std::string bytes_at(uint64_t address, size_t size) {
  return bytes_at(reinterpret_cast<const void*>(address), size);
}

// The values' little-endian bytes, back to back.
template <typename... Values>
std::string pack(const Values&... values) {
  return (bytes_at(&values, sizeof(values)) + ...);
}

inline std::string bytes_of(std::u16string_view text) { return bytes_at(text.data(), text.size() * sizeof(char16_t)); }

// Contents in which a misplaced byte shows.
inline std::string pattern(size_t size, unsigned first = 0) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((first + i) % 251);
  return bytes;
}

}  // namespace velto::fake
