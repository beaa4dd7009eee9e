/*
 * Implements the firmware interfaces of a fake display and a fake PCI function. The callbacks
 * capture nothing: they cast the protocol pointer back to the object that contains it, and reach
 * shared state through current(), so a machine must exist before a PCI function is constructed.
 * Unexpected PCI accesses are recorded as violations.
 */
#include "fake/devices.h"

namespace velto::fake {

// The state points into modes, which works because modes is declared, and so initialized, first.
// Mode points back into this object, so neither the object nor the vector's storage may move
// afterwards. An empty list or a current mode out of range makes at() throw.
display::display(std::vector<graphics_mode> all_modes, uint32_t current_mode, uint64_t frame_buffer)
    : EFI_GRAPHICS_OUTPUT_PROTOCOL{}, modes(std::move(all_modes)), state{static_cast<uint32_t>(modes.size()),
                                                                         current_mode,
                                                                         &modes.at(current_mode),
                                                                         sizeof(graphics_mode),
                                                                         frame_buffer,
                                                                         1} {
  Mode = &state;
  // The caller receives a pool copy of its own and has to free it, or leaks() will report it.
  QueryMode = fallible("QueryMode", [](self* output, uint32_t number, uint64_t* size, graphics_mode** information) {
    *size = sizeof(graphics_mode);
    *information =
        static_cast<graphics_mode*>(current().ram.give_pool(pack(static_cast<display*>(output)->modes.at(number))));
    return EFI_SUCCESS;
  });
  SetMode = fallible("SetMode", [](self* output, uint32_t number) {
    output->Mode->Mode = number;
    output->Mode->Info = &static_cast<display*>(output)->modes.at(number);
    return EFI_SUCCESS;
  });
}

pci_function::pci_function(uint64_t bus_number, uint16_t class_word, uint16_t command_word)
    : EFI_PCI_IO_PROTOCOL{}, bus(bus_number), device_class(class_word), command(command_word) {
  GetLocation =
      fallible("GetLocation", [](self* pci, uint64_t* segment, uint64_t* on_bus, uint64_t* device, uint64_t* function) {
        *segment = *device = *function = 1;
        *on_bus = static_cast<pci_function*>(pci)->bus;
        return EFI_SUCCESS;
      });
  // Width 1 means 16-bit accesses. The two words served are the command at 0x04 and the class at
  // 0x0a.
  Pci.Read = fallible("Pci.Read", [](self* pci, auto width, uint32_t offset, uint64_t count, void* word) {
    if (width != 1 || count != 1 || (offset != 0x04 && offset != 0x0a)) return current().reject("a stray PCI read");
    const auto* function = static_cast<pci_function*>(pci);
    *static_cast<uint16_t*>(word) = offset == 0x04 ? function->command : function->device_class;
    return EFI_SUCCESS;
  });
  Pci.Write = fallible("Pci.Write", [](self* pci, auto width, uint32_t offset, uint64_t count, void* word) {
    if (width != 1 || count != 1 || offset != 0x04) return current().reject("a stray PCI write");
    static_cast<pci_function*>(pci)->command = *static_cast<uint16_t*>(word);
    return EFI_SUCCESS;
  });
  // This replaces the callback for the whole machine, but it finds its function through the
  // handle, so several functions can share it. Drivers must be disconnected before the first
  // Pci.Write to whichever function.
  current().system_table.BootServices->DisconnectController =
      fallible("DisconnectController", [](EFI_HANDLE device, EFI_HANDLE driver, EFI_HANDLE child) {
        if (driver || child || current().count_of("Pci.Write") != 0) {
          return current().reject("a late or partial disconnect");
        }
        static_cast<pci_function*>(static_cast<handle*>(device)->protocols.at(pack(guid)))->connected = false;
        ++current().ram.map_key;  // a driver that stops frees its memory
        return EFI_SUCCESS;
      });
}

}  // namespace velto::fake
