#pragma once

namespace velto {

// Disconnects the drivers of the PCI functions behind bridges, then stops every bridge from forwarding DMA, so that no
// device writes to memory before the kernel has set up its IOMMU. Best effort.
void efi_quiesce_pci_dma();

}  // namespace velto
