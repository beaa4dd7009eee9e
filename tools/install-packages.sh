#!/usr/bin/env bash
# Installs the Debian packages of the named groups that this machine lacks.
# Usage: install-packages.sh GROUP...
set -euo pipefail

declare -A groups=(
  [build]="clang lld llvm cmake ninja-build zstd xz-utils debian-archive-keyring"
  [boot]="python3 qemu-system-arm qemu-efi-aarch64 mtools"
  [host]="libgtest-dev libgmock-dev libclang-rt-dev"
  [test]="u-boot-qemu device-tree-compiler swtpm sbsigntool openssl"
  [lint]="clang-format clang-tidy"
)

wanted=()
for group; do
  read -ra packages <<<"${groups[$group]}"
  wanted+=("${packages[@]}")
done

if ! command -v apt-get >/dev/null; then
  echo "No apt here; relying on this system's equivalents of: ${wanted[*]}"
  exit 0
fi

missing=()
for package in "${wanted[@]}"; do
  [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
done
((${#missing[@]})) || exit 0

echo "Installing: ${missing[*]}"
as_root=()
((EUID == 0)) || as_root=(sudo)
# One unreachable third-party source must not stop the set-up; the installation fails if it matters.
"${as_root[@]}" apt-get -qq update || true
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get -qq install --no-install-recommends "${missing[@]}" >/dev/null
