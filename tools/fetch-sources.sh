#!/usr/bin/env bash
# Unpacks the zstd and dtc (libfdt) releases into FOLDER/zstd and FOLDER/dtc, unless they are there already.
# Debian 12's own are too old, so they come from Debian 13's source packages, through an apt set-up private to FOLDER.
# Usage: fetch-sources.sh FOLDER
set -euo pipefail

mkdir -p "$1"
cd "$1"
[[ -d zstd && -d dtc ]] && exit 0

debian_archive() {
  # The second form serves a machine whose package lists have been cleaned away.
  apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Label: Debian'
  apt-get indextargets --format '$(REPO_URI)' --no-release-info 'Release: bookworm' 'Component: main'
}

private_apt() {
  apt-get -qq -o Dir::Etc::SourceList="$PWD/sources.list" -o Dir::Etc::SourceParts=- -o Dir::State::Lists="$PWD/lists" \
    -o Dir::Cache="$PWD/cache" -o APT::Default-Release=trixie -o APT::Sandbox::User="$(id -un)" "$@"
}

unpack() {
  local name=$1 archive=$2 sha256=$3
  sha256sum --check --quiet <<<"$sha256  $archive"
  mkdir "$name"
  tar -xf "$archive" -C "$name" --strip-components=1 --no-same-owner
  rm -rf "../$name"
  mv "$name" ..
}

archive=$(debian_archive 2>/dev/null | sed -n 1p) || true
if [[ -z $archive ]]; then
  echo "error: no Debian archive is set up here; point ZSTD_SOURCE_DIR and DTC_SOURCE_DIR at unpacked releases" >&2
  exit 1
fi

echo "Fetching the sources of zstd 1.5.7 and libfdt 1.7.2"
rm -rf download
mkdir -p download/{lists/partial,cache}
cd download
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive trixie main" >sources.list
private_apt update
private_apt source --only-source --tar-only --download-only libzstd device-tree-compiler >/dev/null
unpack zstd libzstd_1.5.7+dfsg.orig.tar.xz 0c092ef267edce57ba7f3f2645c861f72eaf5e76273c6c3632869423464b90a5
unpack dtc device-tree-compiler_1.7.2.orig.tar.xz 92d8ca769805ae1f176204230438fe52808f4e1c7944053c9eec0e649b237539
cd ..
rm -rf download
