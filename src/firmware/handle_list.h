#pragma once

#include "firmware/pool.h"

namespace velto {

// Owns the firmware's list of the handles that carry a protocol.
class handle_list {
 public:
  template <typename Protocol>
  EFI_STATUS locate() {
    return boot_services()->LocateHandleBuffer(ByProtocol, &Protocol::guid, nullptr, &count_, handles_.receive());
  }

  EFI_HANDLE* begin() const { return handles_.get(); }
  EFI_HANDLE* end() const { return handles_.get() + count_; }

 private:
  pool_block<EFI_HANDLE> handles_;
  uint64_t count_ = 0;
};

}  // namespace velto
