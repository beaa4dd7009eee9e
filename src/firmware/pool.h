#pragma once

#include "firmware/system_table.h"

namespace velto {

// Writes `block` only on success.
template <typename T>
EFI_STATUS efi_alloc_pool(EFI_MEMORY_TYPE type, uint64_t size, T** block) {
  void* allocated = nullptr;
  const EFI_STATUS status = boot_services()->AllocatePool(type, size, &allocated);
  if (status == EFI_SUCCESS) *block = static_cast<T*>(allocated);
  return status;
}

inline void efi_free_pool(void* block) { (void)boot_services()->FreePool(block); }

// Owns one block of the firmware's pool, or none.
template <typename T>
class pool_block {
 public:
  pool_block() = default;
  explicit pool_block(T* block) : block_(block) {}
  pool_block(const pool_block&) = delete;
  pool_block& operator=(const pool_block&) = delete;
  ~pool_block() {
    if (block_) efi_free_pool(block_);
  }

  EFI_STATUS allocate(EFI_MEMORY_TYPE type, uint64_t size = sizeof(T)) { return efi_alloc_pool(type, size, &block_); }

  // The out argument for a call that returns a pool block. Like allocate, it is for an owner that is still empty.
  T** receive() { return &block_; }

  // Gives up ownership.
  T* release() {
    T* block = block_;
    block_ = nullptr;
    return block;
  }

  T* get() const { return block_; }
  T* operator->() const { return block_; }
  T& operator*() const { return *block_; }

 private:
  T* block_ = nullptr;
};

}  // namespace velto
