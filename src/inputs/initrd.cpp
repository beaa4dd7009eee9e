#include "inputs/initrd.h"

#include "firmware/log.h"
#include "firmware/pages.h"
#include "firmware/pool.h"
#include "inputs/files.h"
#include "inputs/measure.h"
#include "option_flags.h"
#include "uefi/files.h"

namespace velto {
namespace {

constexpr char16_t initrd_option[] = u"initrd=";

// Where a provider installs its LoadFile2 protocol.
constexpr struct {
  EFI_DEVICE_PATH_PROTOCOL vendor{MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP, sizeof(vendor) + sizeof(guid)};
  EFI_GUID guid = VELTO_EFI_INITRD_MEDIA_GUID;
  EFI_DEVICE_PATH_PROTOCOL end{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof(end)};
} initrd_media_device_path;
static_assert(sizeof(initrd_media_device_path) == 24);

struct loaded_initrd {
  page_block pages;
  uint64_t size;  // a provider may deliver less than it announced
};

// Whatever the provider gets wrong is EFI_LOAD_ERROR; any other failure is the allocation's.
EFI_STATUS load_from_provider(EFI_LOAD_FILE2_PROTOCOL* provider, const EFI_DEVICE_PATH_PROTOCOL* path, uint64_t limit,
                              loaded_initrd* initrd) {
  uint64_t size = 0;
  if (provider->LoadFile(provider, path, false, &size, nullptr) != EFI_BUFFER_TOO_SMALL) return EFI_LOAD_ERROR;
  if (EFI_STATUS status = initrd->pages.allocate(size, limit); status != EFI_SUCCESS) return status;
  if (provider->LoadFile(provider, path, false, &size, initrd->pages.data()) != EFI_SUCCESS ||
      size > initrd->pages.size()) {
    return EFI_LOAD_ERROR;
  }
  initrd->size = size;
  efi_log_printf(LOG_INFO "Loaded initrd from VELTO_EFI_INITRD_MEDIA_GUID device path\n");
  return EFI_SUCCESS;
}

EFI_STATUS load_from_files(const EFI_LOADED_IMAGE_PROTOCOL* image, uint64_t soft_limit, uint64_t hard_limit,
                           loaded_initrd* initrd) {
  if (!image) return EFI_NOT_READY;
  uint64_t address = 0;
  const EFI_STATUS status = efi_load_files_from_option(image, initrd_option, sizeof(initrd_option) - sizeof(char16_t),
                                                       soft_limit, hard_limit, &address, &initrd->size);
  if (status != EFI_SUCCESS) return status;
  initrd->pages.adopt(initrd->size, address);
  efi_log_printf(LOG_INFO "Loaded initrd from command line option\n");
  return EFI_SUCCESS;
}

EFI_STATUS measure_and_publish(loaded_initrd* initrd, const initrd_record** published) {
  if (initrd->size != 0 && efi_measure_into_pcr(initrd->pages.data(), initrd->size, initrd_event) == EFI_SUCCESS) {
    efi_log_printf(LOG_INFO "Measured initrd data into PCR 9\n");
  }

  pool_block<initrd_record> record;
  EFI_STATUS status = record.allocate(EfiLoaderData);
  if (status != EFI_SUCCESS) return status;
  *record = {initrd->pages.address(), initrd->size};
  status = efi_install_table(VELTO_EFI_INITRD_MEDIA_GUID, record.get());
  if (status != EFI_SUCCESS) return status;

  if (published) *published = record.get();
  record.release();  // both are the kernel's from here on
  initrd->pages.release();
  return EFI_SUCCESS;
}

EFI_STATUS load_and_publish(const EFI_LOADED_IMAGE_PROTOCOL* image, uint64_t soft_limit, uint64_t hard_limit,
                            const initrd_record** record) {
  loaded_initrd initrd{};
  const EFI_DEVICE_PATH_PROTOCOL* path = &initrd_media_device_path.vendor;
  EFI_LOAD_FILE2_PROTOCOL* provider = nullptr;
  EFI_STATUS status = efi_locate_protocol_on_path(&path, &provider);
  const bool offered = status == EFI_SUCCESS;
  if (offered) status = load_from_provider(provider, path, hard_limit, &initrd);

  if (status == EFI_NOT_FOUND) {
    status = load_from_files(image, soft_limit, hard_limit, &initrd);
    // No files is no failure, unless they were to stand in for an initrd that found no room.
    if (status == EFI_NOT_READY || status == EFI_UNSUPPORTED) return offered ? EFI_NOT_FOUND : EFI_SUCCESS;
  }
  return status == EFI_SUCCESS ? measure_and_publish(&initrd, record) : status;
}

}  // namespace

EFI_STATUS efi_fetch_initrd(const EFI_LOADED_IMAGE_PROTOCOL* image, uint64_t soft_limit, uint64_t hard_limit,
                            const initrd_record** record) {
  if (initrd_off) return EFI_SUCCESS;
  const EFI_STATUS status = load_and_publish(image, soft_limit, hard_limit, record);
  if (status != EFI_SUCCESS) efi_log_printf(LOG_ERROR "Failed to load initrd: 0x%lx\n", status);
  return status;
}

}  // namespace velto
