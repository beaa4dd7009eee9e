"""Fills the linked stand-in out to a kernel file that knows its own size and checksum.

Usage: seal.py LINKED_BINARY CODE_SIZE OUT
"""

import struct
import sys
import zlib
from pathlib import Path

HEADER_SIZE = 16
PIECE = 0x10000  # what stand_in.ld sets aside for the code, and again for the globals
SIZE = 0x31000  # no multiple of 64 KiB, so that the loader has to round


def seal(linked, code_size, filling):
    kernel = bytearray(filling)
    for start in 0, code_size:
        kernel[start:start + PIECE] = linked[start:start + PIECE].ljust(PIECE, b"\0")
    struct.pack_into("<IQ", kernel, 4, zlib.crc32(kernel[HEADER_SIZE:]), len(kernel))
    return kernel


if __name__ == "__main__":
    pattern = bytes(offset % 251 for offset in range(SIZE))
    Path(sys.argv[3]).write_bytes(seal(Path(sys.argv[1]).read_bytes(), int(sys.argv[2], 0), pattern))
