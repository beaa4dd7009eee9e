"""Boots an image on real UEFI firmware under QEMU.

Run by itself, it boots the stand-in image with $CMDLINE, shows the console, and succeeds only on a good verdict.
With $GDB_PORT set it first waits there for a debugger.
"""

import json
import os
import re
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PROJECT = Path(__file__).resolve().parents[2]
BUILT = PROJECT / "build/aarch64/tests/boot"
IMAGE = BUILT / "velto.efi"
LAUNCHER = BUILT / "launcher.efi"
STAND_IN = BUILT / "stand_in.bin"
PACK_IMAGE = PROJECT / "tools/pack-image.sh"
LIBRARIES = sorted((PROJECT / "build/aarch64/lib").glob("*.a"))
OVERHEAD_LIMIT = 96 * 1024  # of an image beyond its payload
TIME_LIMIT = 120  # seconds


def edk2(variables="AAVMF_VARS.fd"):
    # A snapshot of the packaged store gives every boot fresh variables.
    return ["-drive", "if=pflash,format=raw,readonly=on,file=/usr/share/AAVMF/AAVMF_CODE.fd",
            "-drive", f"if=pflash,format=raw,snapshot=on,file=/usr/share/AAVMF/{variables}",
            "-boot", "menu=on,splash-time=0"]


EDK2 = edk2()
U_BOOT = ["-bios", "/usr/lib/u-boot/qemu_arm64/u-boot.bin"]
FIRMWARE_TREE = ["-M", "acpi=off"]  # EDK II publishes either ACPI tables or a device tree
RNG = ["-device", "virtio-rng-pci"]
MONITOR = ["-no-shutdown", "-qmp", "unix:monitor,server=on,wait=off"]  # keeps the machine to look at after its verdict

# Without dtb-randomness=off, QEMU's tree would bring a kaslr-seed of its own.
QEMU = ["qemu-system-aarch64", "-M", "virt,dtb-randomness=off", "-cpu", "cortex-a57", "-m", "1G", "-nodefaults",
        "-display", "none", "-no-reboot", "-serial", "stdio"]
CONTROL_CODES = re.compile(r"\x1b(\[[0-9;=?]*[A-Za-z]|[78])|\r")
LAST_WORDS = r"^(verdict: \w+|launcher: .*(returned|failed with) \w+)\n"


def run(*command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, **options).stdout


def payload_extent(image):
    """The payload's offset and size, as the image's header gives them."""
    return struct.unpack_from("<II", image, 8)


def make_disk(folder, files):
    """Writes a partitioned FAT disk that holds `files`, a dictionary of path to contents."""
    tree = folder / "disk"
    for name, contents in files.items():
        (tree / name).parent.mkdir(parents=True, exist_ok=True)
        (tree / name).write_bytes(contents)

    first, sectors = 0x800, 0x10000  # test_inputs.py spells these out in a device path
    entry = b"\x80\0\0\0\xef\0\0\0" + first.to_bytes(4, "little") + sectors.to_bytes(4, "little")
    with open(folder / "disk.img", "wb") as disk:
        disk.write(bytes(446) + entry + bytes(48) + b"\x55\xaa")
        disk.truncate((first + sectors) * 512)
    partition = f"disk.img@@{first * 512}"
    run("mformat", "-i", partition, "-T", str(sectors), "-h", "64", "-s", "32", "::", cwd=folder)
    run("mcopy", "-i", partition, "-s", *tree.iterdir(), "::", cwd=folder)
    return ["-drive", "if=none,id=disk,format=raw,file=disk.img", "-device", "virtio-blk-pci,drive=disk,addr=0x10"]


def temporary_folder(test, prefix="velto-"):
    folder = tempfile.TemporaryDirectory(prefix=prefix)
    test.addCleanup(folder.cleanup)
    return Path(folder.name)


class Machine:
    """One run of QEMU, for a `with` block. Unless `options` is None, the image is started from a disk."""

    def __init__(self, hardware, options="", files=None, echo=False, pass_fds=(), time_limit=TIME_LIMIT):
        self._temporary = tempfile.TemporaryDirectory(prefix="velto-")
        self.folder = Path(self._temporary.name)
        self._received = b""
        self._echoed = 0 if echo else None
        if options is not None:
            hardware = hardware + make_disk(self.folder, {
                "EFI/BOOT/BOOTAA64.EFI": LAUNCHER.read_bytes(),
                "velto.efi": IMAGE.read_bytes(),
                "options": (options + "\0").encode("utf-16-le") if options else b"",
                **(files or {})})
        self._deadline = time.monotonic() + time_limit
        self._qemu = subprocess.Popen(QEMU + hardware, cwd=self.folder, bufsize=0, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, pass_fds=pass_fds)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        with self._qemu:
            self._qemu.kill()
        self._temporary.cleanup()

    @property
    def console(self):
        return CONTROL_CODES.sub("", self._received.decode(errors="replace"))

    def wait_for(self, pattern):
        """Reads the console until it matches, and returns all of it so far."""
        while not re.search(pattern, self.console, re.MULTILINE):
            ready, _, _ = select.select([self._qemu.stdout], [], [], max(0, self._deadline - time.monotonic()))
            chunk = ready and time.monotonic() < self._deadline and self._qemu.stdout.read(65536)
            if not chunk:
                raise AssertionError(f"the machine stopped or ran out of time before {pattern!r}:\n{self.console}")
            self._received += chunk
            self._echo_whole_lines()
        return self.console

    def finish(self):
        return self.wait_for(LAST_WORDS)

    def finish_well(self):
        """Like finish, but accepts only a good verdict."""
        if not is_good(self.finish()):
            raise AssertionError(f"no good verdict:\n{self.console}")
        return self.console

    def type(self, keys):
        self._qemu.stdin.write(keys.encode())

    def monitor(self, command):
        """Runs a command in QEMU's monitor, on a machine that has MONITOR, and returns what it printed."""
        with socket.socket(socket.AF_UNIX) as connection:
            connection.settimeout(TIME_LIMIT)
            connection.connect(str(self.folder / "monitor"))
            replies = (reply for reply in map(json.loads, connection.makefile()) if reply.keys() & {"return", "error"})
            for name, arguments in ("qmp_capabilities", {}), ("human-monitor-command", {"command-line": command}):
                connection.sendall(json.dumps({"execute": name, "arguments": arguments}).encode())
                answer = next(replies)["return"]
        return answer

    def _echo_whole_lines(self):
        if self._echoed is not None:
            lines = self.console.split("\n")[:-1]
            for line in lines[self._echoed:]:
                print(line, flush=True)
            self._echoed = len(lines)


def is_good(console):
    return re.search(r"^verdict: good$", console, re.MULTILINE) is not None


def boot(*arguments, **keywords):
    """Returns the console of a boot that ended in a good verdict."""
    with Machine(*arguments, **keywords) as machine:
        return machine.finish_well()


def fact(console, topic):
    """What the stand-in's line on the topic says."""
    match = re.search(rf"^{topic}: (.*)$", console, re.MULTILINE)
    if not match:
        raise AssertionError(f"no line on {topic!r}:\n{console}")
    return match[1]


def number(console, topic):
    """The number that the line on the topic opens with."""
    return int(fact(console, topic).split()[0])


def main():
    hardware, time_limit = EDK2 + FIRMWARE_TREE + RNG, TIME_LIMIT
    if port := os.environ.get("GDB_PORT"):
        print(f"Waiting for gdb on localhost:{port}", flush=True)
        hardware, time_limit = hardware + ["-S", "-gdb", f"tcp:127.0.0.1:{port}"], 24 * 3600
    with Machine(hardware, os.environ.get("CMDLINE", ""), echo=True, time_limit=time_limit) as machine:
        try:
            return 0 if is_good(machine.finish()) else "error: the boot did not end in a good verdict"
        except AssertionError:
            return "error: the machine stopped or ran out of time before its verdict"


if __name__ == "__main__":
    sys.exit(main())
