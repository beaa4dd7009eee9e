// Page blocks: whole, aligned units of 64 KiB, the largest page size that the kernel may run with.
#pragma once

#include "firmware/numbers.h"
#include "uefi/types.h"

namespace velto {

constexpr uint64_t alloc_granule = 0x10000;
constexpr uint64_t alloc_address_limit = (uint64_t{1} << 48) - 1;
constexpr uint64_t no_address_limit = UINT64_MAX;

// The allocators print nothing and write `address` only on success. A limit bounds the block's last byte.
EFI_STATUS efi_alloc_pages_below(uint64_t size, uint64_t* address, uint64_t limit);
EFI_STATUS efi_alloc_aligned_pages_below(uint64_t size, uint64_t* address, uint64_t limit, uint64_t alignment,
                                         EFI_MEMORY_TYPE type);

// Exactly at `start`. `size` must be whole units already.
EFI_STATUS efi_alloc_pages_at(uint64_t size, uint64_t* address, uint64_t start, EFI_MEMORY_TYPE type);

// The first fit in map order, or EFI_NOT_FOUND.
EFI_STATUS efi_alloc_pages_above(uint64_t size, uint64_t alignment, uint64_t* address, uint64_t minimum);

// `size` is the one that was asked of the allocator.
void efi_release_pages(uint64_t size, uint64_t address);

// Owns one page block, or none.
class page_block {
 public:
  page_block() = default;
  page_block(const page_block&) = delete;
  page_block& operator=(const page_block&) = delete;
  ~page_block() { efi_release_pages(size_, address_); }

  EFI_STATUS allocate(uint64_t size, uint64_t limit) {
    uint64_t address = 0;
    const EFI_STATUS status = efi_alloc_pages_below(size, &address, limit);
    if (status == EFI_SUCCESS) adopt(size, address);
    return status;
  }

  // Takes a block over, releasing the one held so far.
  void adopt(uint64_t size, uint64_t address) {
    efi_release_pages(size_, address_);
    size_ = size;
    address_ = address;
  }

  // Gives up ownership.
  uint64_t release() {
    size_ = 0;
    return address_;
  }

  uint64_t address() const { return address_; }
  uint64_t size() const { return size_; }
  uint8_t* data() const { return pointer_to<uint8_t>(address_); }

 private:
  uint64_t size_ = 0;
  uint64_t address_ = 0;
};

}  // namespace velto
