#pragma once

#include "uefi/files.h"

namespace velto {

// Owns one open file or directory, or none.
class open_file {
 public:
  open_file() = default;
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;
  ~open_file() {
    if (is_open_) (void)file_->Close(file_);
  }

  EFI_STATUS open_root_of(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* volume) {
    return opened(volume->OpenVolume(volume, &file_));
  }

  EFI_STATUS open_in(const open_file& directory, const char16_t* name) {
    return opened(directory.file_->Open(directory.file_, &file_, name, EFI_FILE_MODE_READ, 0));
  }

  EFI_STATUS get_info(EFI_FILE_INFO* info) const {
    uint64_t size = sizeof(*info);
    return file_->GetInfo(file_, &EFI_FILE_INFO_ID, &size, info);
  }

  EFI_STATUS read(uint64_t* size, void* buffer) const { return file_->Read(file_, size, buffer); }

 private:
  EFI_STATUS opened(EFI_STATUS status) {
    is_open_ = status == EFI_SUCCESS;
    return status;
  }

  EFI_FILE_PROTOCOL* file_ = nullptr;
  bool is_open_ = false;
};

}  // namespace velto
