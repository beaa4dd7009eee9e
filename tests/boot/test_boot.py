"""The main road on real firmware."""

import unittest
import zlib

from machine import EDK2, FIRMWARE_TREE, IMAGE, RNG, STAND_IN, U_BOOT, Machine, boot, fact, number, payload_extent

EFI_LOAD_ERROR = 0x8000000000000001


def kernel_address(console):
    return int(fact(console, "kernel").split()[3].rstrip(","), 16)


class Boot(unittest.TestCase):
    def check_full_boot(self, hardware, firmware):
        options = 'efi=debug root="a b" gr\u00fc\u00dfe=\U0001f600'
        console = boot(hardware + RNG, options)
        self.assertIn("EFI stub: Decompressing Velto Kernel...\n"
                      "EFI stub: Using DTB from configuration table\n"
                      "EFI stub: Exiting boot services...\n", console)
        self.assertIn(f"crc32 {zlib.crc32(STAND_IN.read_bytes()[16:]):08x}", fact(console, "kernel"))
        self.assertGreater(number(console, "tree"), 32, "the board has that many virtio slots alone")
        self.assertEqual(fact(console, "bootargs"), options)
        self.assertEqual(fact(console, "kaslr-seed"), "8 bytes")
        self.assertEqual(fact(console, "seed"), "32 bytes")
        self.assertIn(firmware, fact(console, "firmware"))
        self.assertIn("physical addresses", fact(console, "runtime"))

    def test_on_edk2_with_its_tree(self):
        self.check_full_boot(EDK2 + FIRMWARE_TREE, "EDK II")

    def test_on_u_boot(self):
        self.check_full_boot(U_BOOT, "U-Boot")

    def test_without_a_tree_started_by_the_firmware_itself(self):
        console = boot(EDK2 + RNG + ["-kernel", IMAGE, "-append", "efi=debug"], options=None)
        self.assertIn("EFI stub: Generating empty DTB\n", console)
        self.assertEqual(number(console, "tree"), 2, "the root and /chosen")
        self.assertEqual(fact(console, "bootargs"), "efi=debug")

    def test_without_options_is_silent_and_lands_at_random(self):
        consoles = [boot(EDK2 + RNG) for _ in range(3)]
        self.assertNotIn("EFI stub", consoles[0])
        self.assertEqual(fact(consoles[0], "bootargs"), "none")
        self.assertGreater(len(set(map(kernel_address, consoles))), 1)

    def test_with_nokaslr(self):
        console = boot(EDK2 + RNG, "nokaslr efi=debug")
        self.assertIn("EFI stub: KASLR disabled on kernel command line\n", console)
        self.assertEqual(kernel_address(console) % 0x200000, 0)
        self.assertEqual(fact(console, "kaslr-seed"), "0 bytes")

    def test_without_an_rng(self):
        console = boot(EDK2, "efi=debug")
        self.assertIn("EFI stub: EFI_RNG_PROTOCOL unavailable\n", console)
        self.assertEqual(fact(console, "seed"), "none")
        self.assertEqual(fact(console, "kaslr-seed"), "0 bytes")

    def test_through_set_virtual_address_map(self):
        console = boot(EDK2 + RNG + ["-smbios", "type=4,version=eMAG"])
        self.assertIn("EFI stub: WARNING: Working around broken SetVirtualAddressMap()\n", console)
        self.assertIn("virtual addresses", fact(console, "runtime"))

    def test_damaged_payload_returns_to_the_firmware(self):
        image = bytearray(IMAGE.read_bytes())
        offset, size = payload_extent(image)
        image[offset + size - 1] ^= 1  # in the frame's checksum
        for firmware in EDK2, U_BOOT:
            with Machine(firmware, files={"velto.efi": image}) as machine:
                self.assertIn("EFI stub: ERROR: ZSTD-decompression failed with status 22\n"
                              f"launcher: the image returned {EFI_LOAD_ERROR:#x}\n", machine.finish())
