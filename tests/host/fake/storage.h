// The fake machine's sources of files.
#pragma once

#include "fake/machine.h"
#include "uefi/files.h"

namespace velto::fake {

struct file {
  std::string contents;
  std::optional<uint64_t> claimed_size = {};  // what GetInfo says instead of the truth
  uint64_t least_reported = 0;                // by a read that delivers anything
};

// Reads come in pieces, as they may from a real driver.
struct volume : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  volume();
  std::map<std::u16string, file> files;
  std::vector<std::u16string> opened;  // every name asked for
};

// The volume that the loader was started from.
volume& add_own_volume();

std::string path_node(uint8_t type, uint8_t subtype, const std::string& data);
const std::string& end_node();

// Another volume, at the end of that device path.
volume& add_volume_at(const std::string& device_path);

// It knows the texts in `paths`; any other gives no path.
struct path_converter : EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
  path_converter();
  std::map<std::u16string, std::string> paths;
};

struct initrd_provider : EFI_LOAD_FILE2_PROTOCOL {
  explicit initrd_provider(const std::string& initrd);
  std::string contents;
  EFI_STATUS probe_answer = EFI_BUFFER_TOO_SMALL;
  uint64_t announced;  // to the size probe
  uint64_t reported;   // after the load
};

initrd_provider& add_initrd_provider(const std::string& contents);

}  // namespace velto::fake
