"""Counts the instructions of a full-size boot beside those of its decompression alone."""

import os
import shutil
import sys
import tempfile
from pathlib import Path

from machine import (BUILT, EDK2, FIRMWARE_TREE, LIBRARIES, OVERHEAD_LIMIT, PACK_IMAGE, RNG, boot, number,
                     payload_extent, run)
from stand_in.seal import seal

KERNEL_SIZE = 0x4bf0000
CODE_SIZE = 0x2d90000
RATIO_LIMIT = 1.02
ONE_INSTRUCTION_PER_NANOSECOND = ["-icount", "shift=0,sleep=off"]


def machine_code(size, folder):
    """Real code to fill the kernel with: that of the compiler's libraries, and then of the emulator."""
    libraries = [word for word in run("ldd", shutil.which("clang"), text=True).split() if word.startswith("/")]
    code = b""
    for program in *sorted(libraries, key=os.path.getsize, reverse=True), shutil.which("qemu-system-aarch64"):
        run("llvm-objcopy", "-O", "binary", "--only-section=.text", program, folder / "text")
        code += (folder / "text").read_bytes()
        if len(code) >= size:
            return code[:size]
    sys.exit(f"error: found only {len(code)} bytes of machine code to fill the kernel with")


def pack(folder, *libraries):
    variables = {"KERNEL": folder / "kernel", "CODE_SIZE": str(CODE_SIZE), "OUT": folder / "image"}
    run(PACK_IMAGE, *libraries, *LIBRARIES, env={**os.environ, **variables})
    return (folder / "image").read_bytes()


def payload_of(image):
    offset, size = payload_extent(image)
    return image[offset:offset + size]


def instructions_of(image, stopwatch):
    console = boot(EDK2 + FIRMWARE_TREE + RNG + ONE_INSTRUCTION_PER_NANOSECOND, files={"velto.efi": image})
    return number(console, stopwatch)


def main():
    with tempfile.TemporaryDirectory(prefix="velto-") as name:
        folder = Path(name)
        run("llvm-objcopy", "-O", "binary", BUILT / "large_stand_in.elf", folder / "linked")
        kernel = seal((folder / "linked").read_bytes(), CODE_SIZE, machine_code(KERNEL_SIZE, folder))
        (folder / "kernel").write_bytes(kernel)
        image = pack(folder)
        bare = pack(folder, *(BUILT / f"lib{name}.a" for name in ("bare_decompressor", "bare_zstd", "board")))
    if payload_of(image) != payload_of(bare):
        sys.exit("error: the two programs carry different payloads")

    overhead = len(image) - len(payload_of(image))
    whole, yardstick = instructions_of(image, "stopwatch"), instructions_of(bare, "bare stopwatch")
    print(f"kernel                       {KERNEL_SIZE:>13,} bytes")
    print(f"payload                      {len(payload_of(image)):>13,} bytes")
    print(f"file beyond its payload      {overhead:>13,} bytes (at most {OVERHEAD_LIMIT:,})")
    print(f"image's entry to the kernel  {whole:>13,} instructions")
    print(f"decompression alone          {yardstick:>13,} instructions")
    print(f"ratio                        {whole / yardstick:>13.4f} (at most {RATIO_LIMIT})")
    return 0 if whole <= RATIO_LIMIT * yardstick and overhead <= OVERHEAD_LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
