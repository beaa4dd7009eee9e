#include "loader/protection.h"

#include "firmware/log.h"
#include "firmware/numbers.h"
#include "firmware/system_table.h"
#include "loader/caches.h"
#include "loader/carried_image.h"
#include "uefi/platform.h"

namespace velto {
namespace {

enum class attribute_action { set, clear };

struct attribute_change {
  attribute_action action;
  uint64_t attribute;
  uint64_t base;
  uint64_t size;
  bool refused = false;
};

// What has been asked for the image, oldest first: one change for writing, one for executing.
EFI_MEMORY_ATTRIBUTE_PROTOCOL* attribute_protocol;
constinit attribute_change changes_made[2] = {};
size_t change_count;

EFI_STATUS apply(const attribute_change& change) {
  const auto call = change.action == attribute_action::set ? attribute_protocol->SetMemoryAttributes
                                                           : attribute_protocol->ClearMemoryAttributes;
  return call(attribute_protocol, change.base, change.size, change.attribute);
}

// A refused change is recorded too: a firmware that runs out of page tables may have made part of it.
bool make_change(attribute_change change) {
  change.refused = apply(change) != EFI_SUCCESS;
  changes_made[change_count++] = change;
  return !change.refused;
}

}  // namespace

void efi_sync_and_protect_image(uint64_t image_base, uint64_t image_size) {
  sync_code_for_execution(image_base, image_code_size);
  efi_protect_image_regions(image_base, static_cast<uint32_t>(image_size), image_code_size);
}

void efi_protect_image_regions(uint64_t image_base, uint32_t image_size, uint64_t code_size) {
  change_count = 0;
  if (efi_locate_protocol(&attribute_protocol) != EFI_SUCCESS) return;

  // Attributes belong to whole pages, and the kernel's file may end inside one.
  const uint64_t size = round_up(image_size, EFI_PAGE_SIZE);
  uint64_t attributes = 0;
  const EFI_STATUS status = attribute_protocol->GetMemoryAttributes(attribute_protocol, image_base, size, &attributes);
  if (status != EFI_SUCCESS) {
    efi_log_printf(LOG_WARNING "Failed to retrieve memory attributes for image region: 0x%lx\n", status);
    return;
  }

  // Read-only comes first: a strict firmware never lets a page be writable and executable at once.
  if (!make_change({attribute_action::set, EFI_MEMORY_RO, image_base, code_size})) {
    efi_log_printf(LOG_WARNING "Failed to remap code region read-only\n");
  } else if ((attributes & EFI_MEMORY_XP) != 0) {
    if (!make_change({attribute_action::clear, EFI_MEMORY_XP, image_base, code_size})) {
      efi_log_printf(LOG_WARNING "Failed to remap code region executable\n");
    }
  } else if (size > code_size) {
    if (!make_change({attribute_action::set, EFI_MEMORY_XP, image_base + code_size, size - code_size})) {
      efi_log_printf(LOG_WARNING "Failed to remap data region non-executable\n");
    }
  }
}

EFI_STATUS efi_undo_image_protection() {
  while (change_count != 0) {
    attribute_change& change = changes_made[--change_count];
    change.action = change.action == attribute_action::set ? attribute_action::clear : attribute_action::set;
    // A firmware that refuses every such call has changed nothing, and must not cost the whole block.
    if (EFI_STATUS status = apply(change); status != EFI_SUCCESS && !change.refused) return status;
  }
  return EFI_SUCCESS;
}

}  // namespace velto
