// Arithmetic on sizes and addresses. An outside size that governs an allocation or a copy takes the checked forms.
#pragma once

#include <stdint.h>

namespace velto {

template <typename T>
constexpr T min(T a, T b) {
  return a < b ? a : b;
}

template <typename T>
constexpr T max(T a, T b) {
  return a > b ? a : b;
}

// Alignments are powers of two.
constexpr uint64_t round_down(uint64_t value, uint64_t alignment) { return value & ~(alignment - 1); }
constexpr uint64_t round_up(uint64_t value, uint64_t alignment) { return ((value - 1) | (alignment - 1)) + 1; }

// These return false when the result does not fit 64 bits.
[[nodiscard]] constexpr bool checked_add(uint64_t a, uint64_t b, uint64_t* sum) {
  return !__builtin_add_overflow(a, b, sum);
}

[[nodiscard]] constexpr bool checked_multiply(uint64_t a, uint64_t b, uint64_t* product) {
  return !__builtin_mul_overflow(a, b, product);
}

[[nodiscard]] constexpr bool checked_round_up(uint64_t value, uint64_t alignment, uint64_t* rounded) {
  *rounded = round_up(value, alignment);
  return *rounded >= value;
}

// UEFI maps memory one to one, so a physical address and a pointer are the same number.
inline uint64_t address_of(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

template <typename T = void>
T* pointer_to(uint64_t address) {
  return reinterpret_cast<T*>(address);
}

template <typename T>
T read_unaligned(const void* source) {
  T value;
  __builtin_memcpy(&value, source, sizeof(value));
  return value;
}

}  // namespace velto
