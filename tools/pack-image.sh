#!/usr/bin/env bash
# Compresses a kernel and links it with the loader into one EFI application.
# Usage: KERNEL=file OUT=file [CODE_SIZE=bytes] [ZSTD_LEVEL=n] [SYMBOLS=file] pack-image.sh LIBRARY...
# SYMBOLS receives the linked ELF file, for a debugger. Without libraries it only checks the variables.
set -euo pipefail

: "${KERNEL:=}" "${OUT:=}" "${CODE_SIZE:=0x2d90000}" "${ZSTD_LEVEL:=19}" "${SYMBOLS:=}"
sources=$(cd "$(dirname "$0")/../src/image" && pwd)

fail() {
  echo "error: $*" >&2
  exit 1
}

size_of() { stat --dereference --format=%s -- "$1"; }

check_kernel() {
  [[ -n $KERNEL ]] || fail "name the kernel to pack with KERNEL=file"
  [[ -f $KERNEL && -r $KERNEL ]] || fail "KERNEL '$KERNEL' is not a readable file"
  kernel_size=$(size_of "$KERNEL")
  ((kernel_size > 0)) || fail "KERNEL '$KERNEL' is empty"
  ((kernel_size < 1 << 32)) || fail "KERNEL '$KERNEL' is 4 GiB or larger"
}

check_code_size() {
  local base too_large="CODE_SIZE $CODE_SIZE is larger than the kernel ($kernel_size bytes)"
  if [[ $CODE_SIZE =~ ^0[xX]0*([0-9a-fA-F]+)$ ]]; then
    base=16
  elif [[ $CODE_SIZE =~ ^0*([0-9]+)$ ]]; then
    base=10
  else
    fail "CODE_SIZE '$CODE_SIZE' is not a number (decimal, or hexadecimal with 0x)"
  fi
  ((${#BASH_REMATCH[1]} <= 12)) || fail "$too_large" # the shell's arithmetic would wrap
  code_size=$(($base#${BASH_REMATCH[1]}))
  ((code_size > 0)) || fail "CODE_SIZE must not be 0"
  ((code_size % 4096 == 0)) || fail "CODE_SIZE $CODE_SIZE is not a multiple of 4 KiB"
  ((code_size <= kernel_size)) || fail "$too_large"
}

check_output() {
  [[ -n $OUT ]] || fail "name the image to write with OUT=file"
  OUT=$(realpath --canonicalize-missing -- "$OUT") # a link stays, and its target is replaced
  [[ -d ${OUT%/*}/ && -w ${OUT%/*}/ ]] || fail "the folder of OUT '$OUT' does not exist or cannot be written"
  [[ ! -e $OUT || -f $OUT ]] || fail "OUT '$OUT' is not a regular file"
  [[ ! $OUT -ef $KERNEL ]] || fail "OUT '$OUT' is the kernel itself"
}

check_kernel
check_code_size
check_output
[[ $ZSTD_LEVEL =~ ^([1-9]|1[0-9]|2[0-2])$ ]] || fail "ZSTD_LEVEL '$ZSTD_LEVEL' is not between 1 and 22"
(($# > 0)) || exit 0

# Beside OUT, so that one rename replaces it, and only with a complete image.
work=$(mktemp -d "${OUT%/*}/.velto.XXXXXX")
trap 'rm -rf "$work"' EXIT

zstd --quiet --ultra "-$ZSTD_LEVEL" -T0 --check --no-content-size <"$KERNEL" >"$work/payload.zst"
(cd "$work" && clang --target=aarch64-none-elf -DKERNEL_SIZE="$kernel_size" -DCODE_SIZE="$code_size" \
  -c "$sources/payload.S" -o payload.o)
# As a position-independent link it records every pointer in static data, and image.ld refuses them.
ld.lld -pie --no-dynamic-linker -z norelro --gc-sections --icf=all -O2 --fix-cortex-a53-843419 --fatal-warnings \
  -T "$sources/image.ld" "$work/payload.o" "$@" -o "$work/image.elf"
llvm-objcopy -O binary "$work/image.elf" "$work/image.efi"
[[ -z $SYMBOLS ]] || mv -T -- "$work/image.elf" "$SYMBOLS"
mv -T -- "$work/image.efi" "$OUT"

payload_size=$(size_of "$work/payload.zst")
image_size=$(size_of "$OUT")
echo "kernel:  $kernel_size bytes, $code_size of them code"
echo "payload: $payload_size bytes at zstd level $ZSTD_LEVEL"
echo "image:   $image_size bytes, $((image_size - payload_size)) beyond the payload, in $OUT"
