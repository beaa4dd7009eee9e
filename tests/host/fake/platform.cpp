/*
 * Implements the optional protocols by filling their function pointers with services that cannot
 * capture state. A device's own data is reached by casting the protocol pointer back. Page
 * attributes are kept in the machine's memory instead, where FreePages can check that they were
 * restored.
 */
#include "fake/platform.h"

#include <cstring>

namespace velto::fake {
namespace {

// The allocation check also covers an empty range and an unaligned base.
bool is_valid_range(uint64_t base, uint64_t size) {
  return size % EFI_PAGE_SIZE == 0 && current().ram.is_allocated(base, size);
}

// Works page by page, so a rejection midway leaves the earlier pages changed.
EFI_STATUS change_attributes(uint64_t base, uint64_t size, uint64_t set, uint64_t clear) {
  if (!is_valid_range(base, size)) return current().reject("attribute change on no whole allocated pages");
  memory& ram = current().ram;
  for (uint64_t page = base; page < base + size; page += EFI_PAGE_SIZE) {
    const uint64_t attributes = (ram.attributes_at(page) | set) & ~clear;
    // With neither read-only nor execute-never left, a page is writable and executable. That is
    // tolerated where fresh pages are like that anyway.
    if (attributes == 0 && ram.fresh_attributes != 0) return current().reject("a writable and executable page");
    ram.changed_attributes[page] = attributes;
    // A page back at its fresh attributes loses its entry, and FreePages then accepts it.
    if (attributes == ram.fresh_attributes) ram.changed_attributes.erase(page);
  }
  return EFI_SUCCESS;
}

}  // namespace

rng::rng(char value) : EFI_RNG_PROTOCOL{}, byte(value) {
  GetRNG = fallible("GetRNG", [](EFI_RNG_PROTOCOL* protocol, const EFI_GUID* algorithm, uint64_t size, void* buffer) {
    auto* self = static_cast<rng*>(protocol);
    // A null algorithm asks for the default and is accepted. Unsupported requests are not
    // recorded.
    if (algorithm && pack(*algorithm) != pack(EFI_RNG_ALGORITHM_RAW)) return EFI_UNSUPPORTED;
    self->asked_for_raw.push_back(algorithm != nullptr);
    std::memset(buffer, self->byte, size);
    return EFI_SUCCESS;
  });
}

memory_attributes::memory_attributes() : EFI_MEMORY_ATTRIBUTE_PROTOCOL{} {
  GetMemoryAttributes = fallible("GetMemoryAttributes", [](auto*, uint64_t base, uint64_t size, uint64_t* bits) {
    // The answer describes the first page, even if later ones differ.
    if (!is_valid_range(base, size)) return EFI_INVALID_PARAMETER;
    *bits = current().ram.attributes_at(base);
    return EFI_SUCCESS;
  });
  SetMemoryAttributes = fallible("SetMemoryAttributes", [](auto*, uint64_t base, uint64_t size, uint64_t bits) {
    return change_attributes(base, size, bits, 0);
  });
  ClearMemoryAttributes = fallible("ClearMemoryAttributes", [](auto*, uint64_t base, uint64_t size, uint64_t bits) {
    return change_attributes(base, size, 0, bits);
  });
}

smbios::smbios(uint32_t processor_id, uint8_t version_number, const std::vector<std::string>& strings)
    : EFI_SMBIOS_PROTOCOL{} {
  constexpr uint8_t formatted_length = 0x30;
  record = pack(uint8_t{4}, formatted_length, uint16_t{0}, uint32_t{0}, processor_id, uint32_t{0}, version_number);
  // The fields after the version are junk, so reading one by mistake shows.
  record.resize(formatted_length, junk);
  for (const std::string& string : strings) record += string + '\0';
  // Each string has its own terminator and this one closes the set. A single "eMAG" makes 48 + 5 +
  // 1 = 54 bytes.
  record += '\0';

  GetNext = fallible("GetNext", [](auto* self, const uint16_t* search, const uint8_t* type,
                                   EFI_SMBIOS_TABLE_HEADER** found, EFI_HANDLE*) {
    // The record found is not a copy, so it lives as long as the device.
    if (*search != 0xfffe || *type != 4) return EFI_NOT_FOUND;
    *found = reinterpret_cast<EFI_SMBIOS_TABLE_HEADER*>(static_cast<smbios*>(self)->record.data());
    return EFI_SUCCESS;
  });
}

}  // namespace velto::fake
