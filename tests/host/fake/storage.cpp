/*
 * Serves the loader under test with firmware file, path and initrd protocols whose data lives in
 * ordinary strings and maps. The protocol functions are lambdas without captures, so most cast the
 * protocol pointer back to the derived object for its data, and all of them reach the running
 * machine through current(). Opening a volume or a file makes a heap handle that stays in the
 * machine's open_objects until Close takes it out and frees it. A root handle has to be closed
 * after everything else in that set. Calls that the fake does not support end in reject(), which
 * is kept apart from ordinary errors such as EFI_NOT_FOUND.
 */
#include "fake/storage.h"

#include <cstring>

namespace velto::fake {
namespace {

// A file of 0x9000 bytes read with a large buffer arrives as 0x7000 bytes, then 0x2000, then 0, so
// a caller has to loop.
constexpr uint64_t largest_read = 0x7000;

struct file_handle : EFI_FILE_PROTOCOL {
  volume* owner;
  // Points into the volume's map, so the entry must stay there while the handle is open.
  const file* opened;  // null for the root directory
  uint64_t position;
};

EFI_FILE_PROTOCOL* open(volume* owner, const file* opened) {
  auto* created = new file_handle{{}, owner, opened, 0};
  created->Open =
      fallible("Open", [](EFI_FILE_PROTOCOL* self, auto** result, auto* name, uint64_t mode, uint64_t attributes) {
        volume* place = static_cast<file_handle*>(self)->owner;
        if (mode != 1 || attributes != 0) return current().reject("Open other than to read");
        // The name is recorded before the lookup, so a failed Open leaves a trace too. Names are
        // looked up from the volume's root, whichever handle is asked.
        const auto found = place->files.find(place->opened.emplace_back(name));
        if (found == place->files.end()) return EFI_NOT_FOUND;
        *result = open(place, &found->second);
        return EFI_SUCCESS;
      });
  created->GetInfo =
      fallible("GetInfo", [](EFI_FILE_PROTOCOL* self, const EFI_GUID* kind, const uint64_t* size, void* info) {
        if (pack(*kind) != pack(EFI_FILE_INFO_ID) || *size != 592) return current().reject("GetInfo of something else");
        const file& target = *static_cast<file_handle*>(self)->opened;
        // Only FileSize is filled in afterwards; a caller that uses another field gets junk.
        std::memset(info, junk, *size);
        static_cast<EFI_FILE_INFO*>(info)->FileSize = target.claimed_size.value_or(target.contents.size());
        return EFI_SUCCESS;
      });
  created->Read = fallible("Read", [](EFI_FILE_PROTOCOL* protocol, uint64_t* size, void* buffer) {
    auto* self = static_cast<file_handle*>(protocol);
    std::memset(buffer, junk, *size);  // all of it must be the caller's
    *size = self->opened->contents.copy(static_cast<char*>(buffer), std::min(*size, largest_read), self->position);
    // Moves on by what was really copied, so the position cannot pass the end of the contents,
    // where copy() would throw.
    self->position += *size;
    // Only the report is raised: 5 bytes delivered with least_reported 8 are reported as 8. The 0
    // at the end of the file stays 0, so a reading loop can still finish.
    if (*size != 0) *size = std::max(*size, self->opened->least_reported);
    return EFI_SUCCESS;
  });
  created->Close = infallible("Close", [](EFI_FILE_PROTOCOL* self) {
    // Looks the pointer up before using it, so a second Close is rejected without touching freed
    // memory.
    if (current().open_objects.erase(self) == 0) return current().reject("Close of no open file");
    const std::unique_ptr<file_handle> closed(static_cast<file_handle*>(self));
    // A root handle has no file and may go only when no other object is open. It is freed even
    // when the Close is rejected.
    return closed->opened || current().open_objects.empty() ? EFI_SUCCESS
                                                            : current().reject("Close of a directory in use");
  });
  current().open_objects.insert(created);
  return created;
}

}  // namespace

volume::volume() : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{} {
  OpenVolume = fallible("OpenVolume", [](EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root) {
    *root = open(static_cast<volume*>(self), nullptr);
    return EFI_SUCCESS;
  });
}

volume& add_own_volume() {
  volume& own = current().add<volume>();
  // Takes the last handle as the new volume's, so nothing may be added between these two
  // statements.
  current().loaded_image.DeviceHandle = &current().handles.back();
  return own;
}

std::string path_node(uint8_t type, uint8_t subtype, const std::string& data) {
  // The length field counts the 4 bytes of the header as well: 16 bytes of data give 20.
  return pack(type, subtype, static_cast<uint16_t>(4 + data.size())) + data;
}

const std::string& end_node() {
  static const std::string node = path_node(0x7f, 0xff, "");
  return node;
}

volume& add_volume_at(const std::string& device_path) {
  volume& other = current().add<volume>();
  current().handles.back().device_path = device_path;
  return other;
}

path_converter::path_converter() : EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL{} {
  // A plain function pointer cannot carry a capture. The converter constructed last therefore
  // answers every call.
  static const path_converter* self;  // the call has no argument for it
  self = this;
  ConvertTextToDevicePath = [](const char16_t* text) -> EFI_DEVICE_PATH_PROTOCOL* {
    const auto found = self->paths.find(text);
    // begin_call comes first in the condition, so it also runs for a text that is not in the map.
    if (current().begin_call("ConvertTextToDevicePath", true) != EFI_SUCCESS || found == self->paths.end()) {
      return nullptr;
    }
    // The end node is added here, so the entries of `paths` must come without one.
    return static_cast<EFI_DEVICE_PATH_PROTOCOL*>(current().ram.give_pool(found->second + end_node()));
  };
}

initrd_provider::initrd_provider(const std::string& initrd)
    : EFI_LOAD_FILE2_PROTOCOL{}, contents(initrd), announced(initrd.size()), reported(initrd.size()) {
  LoadFile = fallible("LoadFile",
                      [](EFI_LOAD_FILE2_PROTOCOL* protocol, auto* path, bool policy, uint64_t* size, void* buffer) {
                        const auto* self = static_cast<initrd_provider*>(protocol);
                        if (policy || pack(*path) != end_node()) return current().reject("LoadFile of something else");
                        // A null buffer is the size probe. A load then copies no more than the
                        // size passed in, and reports `reported` whatever was copied.
                        if (!buffer) {
                          *size = self->announced;
                          return self->probe_answer;
                        }
                        self->contents.copy(static_cast<char*>(buffer), *size);
                        *size = self->reported;
                        return EFI_SUCCESS;
                      });
}

initrd_provider& add_initrd_provider(const std::string& contents) {
  auto& provider = current().add<initrd_provider>(contents);
  // Type 4 with subtype 3 is UEFI's vendor-defined media node, identified by its 16 bytes of data.
  // None of them is zero, which would cut the string short.
  current().handles.back().device_path =
      path_node(4, 3, "\x27\xe4\x68\x55\xfc\x68\x3d\x4f\xac\x74\xca\x55\x52\x31\xcc\x68");
  return provider;
}

}  // namespace velto::fake
