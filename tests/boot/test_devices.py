"""The display and the PCI DMA stop on real firmware."""

import re
import time
import unittest

from machine import EDK2, MONITOR, Machine, boot, fact, number

RAMFB = EDK2 + ["-device", "ramfb"]
BRIDGE_COMMAND_REGISTER = 0x4010000000 + (5 << 15) + 4  # device 5 on bus 0, in the board's configuration space
BUS_MASTER_ENABLE = 4


def record_for(width, height):
    return f"{width}x{height}, 32 bits, {width * 4} bytes a line, red 8@16 green 8@8 blue 8@0"


class Display(unittest.TestCase):
    def test_current_mode(self):
        self.assertEqual(fact(boot(RAMFB), "display"), record_for(800, 600))

    def test_auto(self):
        self.assertEqual(fact(boot(RAMFB, "video=efifb:auto"), "display"), record_for(1024, 768))

    def test_resolution_and_the_picture_on_the_screen(self):
        width, height = 640, 480
        with Machine(RAMFB + MONITOR, f"video=efifb:{width}x{height}-bgr") as machine:
            machine.finish_well()
            self.assertEqual(fact(machine.console, "display"), record_for(width, height))
            machine.monitor("screendump screen.ppm")
            picture = (machine.folder / "screen.ppm").read_bytes()

        bars = [bytes(255 * (bar >> bit & 1) for bit in range(3)) * (width // 8) for bar in range(8)]
        expected = b"".join(bars) * (height // 2) + b"".join(reversed(bars)) * (height // 2)
        self.assertTrue(picture == f"P6\n{width} {height}\n255\n".encode() + expected, "the colour bars are wrong")

    def test_list_waits_for_a_key(self):
        with Machine(RAMFB, "video=efifb:list") as machine:
            self.assertIn("Available graphics modes are 0-2\n  * = current mode\n  - = unusable mode\n"
                          "Mode   0   : Resolution 640x480-bgr\n"
                          "Mode   1 * : Resolution 800x600-bgr\n"
                          "Mode   2   : Resolution 1024x768-bgr\n"
                          "\nPress any key to continue (or wait 10 seconds)\n", machine.wait_for(r"10 seconds\)\n"))
            time.sleep(1)
            machine.type(" ")
            machine.finish_well()
        waited = number(machine.console, "stopwatch") / 1e9
        self.assertTrue(1 <= waited < 10, f"the key came after a second, the kernel after {waited}")

    def test_blt_only_output_gives_no_record(self):
        console = boot(EDK2 + ["-device", "virtio-gpu-pci"])
        self.assertIn("launcher: the machine has a display\n", console)
        self.assertEqual(fact(console, "display"), "none")


class PciDma(unittest.TestCase):
    def bridge_is_bus_master_after(self, options):
        bridge = ["-device", "pcie-root-port,id=bridge,chassis=1,addr=5", "-device", "virtio-rng-pci,bus=bridge"]
        with Machine(EDK2 + bridge + MONITOR, options) as machine:
            machine.finish_well()
            answer = machine.monitor(f"xp /1hx {BRIDGE_COMMAND_REGISTER:#x}")
        return int(re.search(r": (0x\w+)", answer)[1], 16) & BUS_MASTER_ENABLE != 0

    def test_stop_clears_bus_master_enable(self):
        self.assertFalse(self.bridge_is_bus_master_after("efi=disable_early_pci_dma"))

    def test_bridges_are_left_alone_by_default(self):
        self.assertTrue(self.bridge_is_bus_master_after(""))
