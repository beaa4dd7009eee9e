"""The image file, and the command that packs it."""

import os
import random
import struct
import subprocess
import unittest

from machine import (BUILT, IMAGE, LIBRARIES, OVERHEAD_LIMIT, PACK_IMAGE, PROJECT, STAND_IN, payload_extent, run,
                     temporary_folder)


class Image(unittest.TestCase):
    def setUp(self):
        self.folder = temporary_folder(self, prefix="velto image ")
        self.out = self.folder / "my image.efi"

    def pack(self, *objects, **variables):
        variables = {"KERNEL": STAND_IN, "CODE_SIZE": "65536", "OUT": self.out, **variables}
        return subprocess.run([PACK_IMAGE, *objects, *LIBRARIES], cwd=self.folder, text=True,
                              env={"PATH": os.environ["PATH"], **variables}, capture_output=True, check=False)

    def test_first_page(self):
        image = IMAGE.read_bytes()
        symbols = {name: int(value, 16) for name, _, value, *_ in
                   map(str.split, run("llvm-nm", "-P", BUILT / "velto.elf", text=True).splitlines())}
        payload = symbols["compressed_payload"]
        data = len(image) - 0x200
        text_size = data - 0x1000
        expected = b"".join([
            struct.pack("<2sH4sII8x32sII", b"MZ", 0, b"zimg", payload, symbols["payload_size_trailer"] - payload,
                        b"zstd", 0x818223cd, 0x40),
            struct.pack("<4sHH12xHH", b"PE", 0xaa64, 2, 160, 0x206),
            struct.pack("<H2xIIIIIQII", 0x20b, text_size, 0x400, 0, symbols["efi_loader_entry"], 0x1000, 0,
                        0x1000, 0x200),
            struct.pack("<4xHH8xIIIHH36xI48x", 3, 0, data + 0x400, 0x1000, 0, 10, 0x100, 6),
            struct.pack("<8sIIII12xI", b".text", text_size, 0x1000, text_size, 0x1000, 0x60000020),
            struct.pack("<8sIIII12xI", b".data", 0x400, data, 0x200, data, 0xc0000040)])
        self.assertEqual(image[:0x1000].hex(" ", 4), expected.ljust(0x1000, b"\0").hex(" ", 4))
        self.assertEqual(text_size % 0x1000, 0)
        self.assertLess(symbols["efi_loader_entry"], payload)

    def test_payload_and_trailer(self):
        image = IMAGE.read_bytes()
        offset, size = payload_extent(image)
        payload, trailer = image[offset:offset + size], offset + size
        self.assertEqual(run("zstd", "-d", input=payload), STAND_IN.read_bytes())
        self.assertEqual(payload[:5], bytes.fromhex("28b52ffd 04"), "a checksum, no content size, no dictionary")
        self.assertEqual(struct.unpack_from("<I", image, trailer), (STAND_IN.stat().st_size,))
        self.assertEqual(struct.unpack_from("<I", image, (trailer + 4 + 3) & ~3), (0x10000,), "image_code_size")

    def test_overhead_is_within_96_kib_wherever_the_payload_ends(self):
        # The padding to a whole page varies with the payload, so noise of growing length walks through a page.
        noise = random.Random(1).randbytes(0x2000)
        for length in range(0x1000, 0x2000, 0x100):
            (self.folder / "kernel").write_bytes(noise[:length])
            self.assertEqual(self.pack(KERNEL="kernel", CODE_SIZE="4096", ZSTD_LEVEL="1").returncode, 0)
            image = self.out.read_bytes()
            self.assertLessEqual(len(image) - payload_extent(image)[1] + 0x100, OVERHEAD_LIMIT)

    def test_make_image_gives_the_same_bytes_under_any_name(self):
        kernel = self.folder / "it's $my kernel"
        kernel.write_bytes(STAND_IN.read_bytes())
        report = run("make", "-C", PROJECT, "-o", "aarch64", "image", f"KERNEL={kernel}", "CODE_SIZE=065536",
                     f"OUT={self.out}", text=True)
        self.assertEqual(self.out.read_bytes(), IMAGE.read_bytes())
        self.assertRegex(report, rf"image: +{IMAGE.stat().st_size} bytes.* in .*/my image.efi\n")
        self.assertCountEqual(self.folder.iterdir(), [kernel, self.out])

    def test_bad_input_gets_one_error_and_leaves_the_output_alone(self):
        (self.folder / "empty").touch()
        (self.folder / "huge").touch()
        os.truncate(self.folder / "huge", 1 << 32)
        self.out.write_text("before")
        for name, value, complaint in [
            ("KERNEL", "", "name the kernel"), ("KERNEL", "absent", "not a readable file"),
            ("KERNEL", "empty", "is empty"), ("KERNEL", "huge", "4 GiB"),
            ("CODE_SIZE", "64k", "not a number"), ("CODE_SIZE", "-4096", "not a number"),
            ("CODE_SIZE", "0x", "not a number"), ("CODE_SIZE", "0", "not be 0"), ("CODE_SIZE", "0x1800", "multiple"),
            ("CODE_SIZE", "0x32000", "larger than"), ("CODE_SIZE", "0x10000000000001000", "larger than"),
            ("CODE_SIZE", "", "0x2d90000 is larger than"), ("ZSTD_LEVEL", "23", "between"),
            ("OUT", "", "name the image"), ("OUT", "absent/out", "does not exist"), ("OUT", ".", "not a regular file"),
        ]:
            with self.subTest(name=name, value=value):
                result = self.pack(**{name: value})
                self.assertNotEqual(result.returncode, 0)
                self.assertRegex(result.stderr, rf"\Aerror: .*{complaint}.*\n\Z")
                self.assertEqual(self.out.read_text(), "before")

    def test_link_refuses_what_the_file_cannot_hold(self):
        self.out.write_text("before")
        for definition, complaint in [
            ("char x; char* global[] = {&x};", "holds a pointer"),
            ("char global[0x201] = {1};", "the initialised globals outgrow"),
            ("char global[0x201];", "the zero-initialised globals outgrow"),
        ]:
            with self.subTest(definition):
                run("clang", "--target=aarch64-none-elf", "-fpie", "-xc", "-c", "-", "-o", self.folder / "entry.o",
                    input=definition + "void* efi_loader_entry() { return global; }", text=True)
                result = self.pack("entry.o")
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(complaint, result.stderr)
                self.assertEqual(self.out.read_text(), "before")
