// The benchmark's yardstick: an application that decompresses its payload and does nothing else.

#include <string.h>
#include <zstd.h>

#include "board.h"
#include "firmware/numbers.h"
#include "firmware/system_table.h"
#include "loader/carried_image.h"
#include "loader/entry.h"

namespace velto {
namespace {

void* allocate(uint64_t size) {
  uint64_t address = UINT64_MAX;
  if (boot_services()->AllocatePages(AllocateMaxAddress, EfiLoaderData, size / EFI_PAGE_SIZE + 1, &address) !=
      EFI_SUCCESS) {
    print("verdict: bad\n");
    power_off();
  }
  return pointer_to(address);
}

}  // namespace

EFI_STATUS efi_loader_entry(EFI_HANDLE /*image_handle*/, EFI_SYSTEM_TABLE* system_table) {
  firmware_system_table = system_table;
  const size_t size = read_unaligned<uint32_t>(payload_size_trailer);
  ZSTD_DCtx* context = ZSTD_initStaticDCtx(allocate(ZSTD_estimateDCtxSize()), ZSTD_estimateDCtxSize());
  const size_t result = ZSTD_decompressDCtx(context, allocate(size), size, compressed_payload,
                                            address_of(payload_size_trailer) - address_of(compressed_payload));
  print("bare stopwatch: %lu ns\n", stopwatch_nanoseconds());
  print("verdict: %s\n", result == size ? "good" : "bad");
  power_off();
}

}  // namespace velto

// zstd's copies go straight to the firmware, past the loader's code.
void* memcpy(void* destination, const void* source, size_t length) { return memmove(destination, source, length); }

void* memmove(void* destination, const void* source, size_t length) {
  velto::boot_services()->CopyMem(destination, source, length);
  return destination;
}

void* memset(void* destination, int value, size_t length) {
  velto::boot_services()->SetMem(destination, length, static_cast<uint8_t>(value));
  return destination;
}
