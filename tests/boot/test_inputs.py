"""Files, measurements and Secure Boot on real firmware."""

import hashlib
import random
import socket
import subprocess
import unittest
import zlib

from machine import (EDK2, FIRMWARE_TREE, IMAGE, LAUNCHER, RNG, U_BOOT, Machine, boot, edk2, fact, number, run,
                     temporary_folder)

FIRST = random.Random(1).randbytes(70001)
SECOND = random.Random(2).randbytes(300003)
FILES = {"first": FIRST, "boot/second.img": SECOND}
TREE_FILE_NODES = 4  # with the root and /chosen
TEST_KEY = "/usr/share/qemu-efi-aarch64/PkKek-1-snakeoil"


def summary(initrd):
    return f"{len(initrd)} bytes, crc32 {zlib.crc32(initrd):08x}"


def tree_file():
    source = '/dts-v1/; /memreserve/ 0x48000000 0x1000; /memreserve/ 0x49000000 0x2000; / { a {}; b {}; };'
    return {"board.dtb": run("dtc", "-O", "dtb", input=source.encode())}


class Files(unittest.TestCase):
    def check_two_initrds(self, firmware):
        console = boot(firmware, "efi=debug initrd=/boot/second.img initrd=first", FILES)
        self.assertIn("EFI stub: Loaded initrd from command line option\n", console)
        self.assertEqual(fact(console, "initrd"), summary(SECOND + FIRST))

    def test_two_initrds_are_joined_on_edk2(self):
        self.check_two_initrds(EDK2)

    def test_two_initrds_are_joined_on_u_boot(self):
        self.check_two_initrds(U_BOOT)

    def test_initrd_by_device_path(self):
        partition = "PciRoot(0x0)/Pci(0x10,0x0)/HD(1,MBR,0x00000000,0x800,0x10000)"
        self.assertEqual(fact(boot(EDK2, rf"initrd={partition}/\boot\second.img", FILES), "initrd"), summary(SECOND))

    def test_provider_wins_over_the_options(self):
        initrd = temporary_folder(self) / "initrd"
        initrd.write_bytes(SECOND)
        console = boot(EDK2 + ["-kernel", IMAGE, "-initrd", initrd, "-append", "efi=debug initrd=kernel"], options=None)
        self.assertIn("EFI stub: Loaded initrd from VELTO_EFI_INITRD_MEDIA_GUID device path\n", console)
        self.assertEqual(fact(console, "initrd"), summary(SECOND))

    def test_missing_initrd_is_reported_and_the_boot_goes_on(self):
        for firmware in EDK2, U_BOOT:
            console = boot(firmware, "initrd=first initrd=boot/absent", FILES)
            self.assertIn("EFI stub: ERROR: Failed to open file: boot\\absent\n"
                          "EFI stub: ERROR: Failed to load initrd: 0x800000000000000e\n", console)
            self.assertEqual(fact(console, "initrd"), "none")

    def test_tree_file_arrives_without_its_reservations(self):
        for firmware in EDK2 + FIRMWARE_TREE, U_BOOT:
            console = boot(firmware, "dtb=board.dtb", tree_file())  # a reservation would spoil the verdict
            self.assertEqual(number(console, "tree"), TREE_FILE_NODES)


class Measurement(unittest.TestCase):
    def start_tpm(self):
        folder = temporary_folder(self)
        ours, theirs = socket.socketpair()
        with theirs:
            tpm = subprocess.Popen(["swtpm", "socket", "--tpm2", "--tpmstate", f"dir={folder}", "--ctrl",
                                    f"type=unixio,clientfd={theirs.fileno()}"], pass_fds=[theirs.fileno()])
        for cleanup in tpm.wait, tpm.kill, ours.close:
            self.addCleanup(cleanup)
        return ours

    def check_events(self, firmware):
        tpm = self.start_tpm().fileno()
        options = "efi=debug initrd=first"
        device = ["-chardev", f"socket,id=tpm,fd={tpm}", "-tpmdev", "emulator,id=tpm,chardev=tpm",
                  "-device", "tpm-tis-device,tpmdev=tpm"]
        console = boot(firmware + RNG + device, options, FILES, pass_fds=[tpm])
        raw_options = (options + "\0").encode("utf-16-le")
        self.assertIn("EFI stub: Measured initrd data into PCR 9\n", console)
        self.assertEqual(fact(console, "logged event"),
                         f'tag 8f3b22ed "LOADED_IMAGE::LoadOptions", sha256 {hashlib.sha256(raw_options).hexdigest()}')
        self.assertEqual(fact(console, "final event"),
                         f'tag 8f3b22ec "Velto initrd", sha256 {hashlib.sha256(FIRST).hexdigest()}')

    def test_on_edk2(self):
        self.check_events(EDK2)

    def test_on_u_boot(self):
        self.check_events(U_BOOT)


class SecureBoot(unittest.TestCase):
    FIRMWARE = edk2("AAVMF_VARS.snakeoil.fd") + FIRMWARE_TREE

    def signed(self, image):
        folder = temporary_folder(self)
        run("openssl", "pkey", "-in", f"{TEST_KEY}.key", "-passin", "pass:snakeoil", "-out", folder / "key")
        run("sbsign", "--key", folder / "key", "--cert", f"{TEST_KEY}.pem", "--output", folder / "signed", image)
        return (folder / "signed").read_bytes()

    def test_signed_image_boots_and_ignores_a_tree_file(self):
        files = {"EFI/BOOT/BOOTAA64.EFI": self.signed(LAUNCHER), "velto.efi": self.signed(IMAGE), **tree_file()}
        console = boot(self.FIRMWARE, "efi=debug dtb=board.dtb", files)
        self.assertIn("EFI stub: UEFI Secure Boot is enabled.\n"
                      "EFI stub: ERROR: Ignoring DTB from command line.\n"
                      "EFI stub: Using DTB from configuration table\n", console)
        self.assertGreater(number(console, "tree"), TREE_FILE_NODES)

    def test_unsigned_image_is_refused(self):
        with Machine(self.FIRMWARE, files={"EFI/BOOT/BOOTAA64.EFI": self.signed(LAUNCHER)}) as machine:
            self.assertIn("launcher: LoadImage failed with 0x800000000000000f\n", machine.finish())  # access denied
