#include "loader/decompress.h"

#include <zstd.h>
#include <zstd_errors.h>

#include "firmware/log.h"
#include "firmware/pages.h"
#include "loader/carried_image.h"
#include "loader/protection.h"

namespace velto {
namespace {

ZSTD_ErrorCode error_of(size_t result) {
  if (ZSTD_isError(result)) return ZSTD_getErrorCode(result);
  // A kernel may leave the end of its data out, but code that was never written must not be entered.
  return result < image_code_size ? ZSTD_error_corruption_detected : ZSTD_error_no_error;
}

}  // namespace

uint64_t decomp_workspace;
uint64_t decomp_workspace_size;

EFI_STATUS efi_prepare_decompression(uint64_t* image_size) {
  decomp_workspace_size = ZSTD_estimateDCtxSize();
  const EFI_STATUS status = efi_alloc_pages_below(decomp_workspace_size, &decomp_workspace, no_address_limit);
  if (status == EFI_SUCCESS) *image_size = read_unaligned<uint32_t>(payload_size_trailer);
  return status;
}

EFI_STATUS efi_decompress_image(uint64_t image_base, uint64_t image_size) {
  ZSTD_DCtx* context = ZSTD_initStaticDCtx(pointer_to(decomp_workspace), decomp_workspace_size);
  const size_t payload_size = address_of(payload_size_trailer) - address_of(compressed_payload);
  const size_t result =
      ZSTD_decompressDCtx(context, pointer_to(image_base), image_size, compressed_payload, payload_size);
  efi_release_pages(decomp_workspace_size, decomp_workspace);

  if (const ZSTD_ErrorCode error = error_of(result); error != ZSTD_error_no_error) {
    efi_log_printf(LOG_ERROR "ZSTD-decompression failed with status %d\n", static_cast<int>(error));
    return EFI_LOAD_ERROR;
  }
  efi_sync_and_protect_image(image_base, image_size);
  return EFI_SUCCESS;
}

}  // namespace velto
