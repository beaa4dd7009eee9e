// The switches that the command line sets; each is 0 or 1.
#pragma once

#include <stdint.h>

namespace velto {

// Also set when no placement seed can be drawn.
inline uint8_t kaslr_off;
inline uint8_t soft_reserve_off;
inline uint8_t initrd_off;
// Also set wherever the firmware does not need, or does not offer, SetVirtualAddressMap.
inline uint8_t virtual_map_off;
inline uint8_t pci_dma_stop_at_exit;

// Whether specific-purpose memory must be left alone.
inline bool soft_reserve_honoured() { return soft_reserve_off == 0; }

}  // namespace velto
