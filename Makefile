# The front door. Each command installs and fetches what it needs; CMake does the building.
MAKEFLAGS += --no-print-directory
.SILENT:
.NOTPARALLEL:
.PHONY: boot test image lint clean sources aarch64 host

CMDLINE ?= efi=debug

# The user's values reach the scripts through the environment, exactly as typed.
$(foreach name,CMDLINE KERNEL CODE_SIZE OUT ZSTD_LEVEL ZSTD_SOURCE_DIR DTC_SOURCE_DIR, \
  $(eval override export $(name) := $$(value $(name))))

configure = cmake --preset $(1) --no-warn-unused-cli -DZSTD_SOURCE_DIR="$${ZSTD_SOURCE_DIR:-build/deps/zstd}" \
  -DDTC_SOURCE_DIR="$${DTC_SOURCE_DIR:-build/deps/dtc}" >/dev/null

boot: packages-boot aarch64
	cmake --build build/aarch64
	python3 -B tests/boot/machine.py

test: packages-boot packages-test aarch64 host
	cmake --build build/aarch64
	cmake --build build/host
	ctest --test-dir build/host --parallel "$$(nproc)" --output-on-failure --no-tests=error

image: aarch64
	cmake --build build/aarch64 --target loader zstd fdt
	tools/pack-image.sh build/aarch64/lib/*.a

lint: packages-lint aarch64 host
	find src tests -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror
	find src tests/boot -name '*.cpp' | xargs -P "$$(nproc)" -n 4 clang-tidy --quiet --extra-arg=-fno-caret-diagnostics -p build/aarch64
	find tests/host -name '*.cpp' | xargs -P "$$(nproc)" -n 1 clang-tidy --quiet --extra-arg=-fno-caret-diagnostics -p build/host

clean:
	rm -rf build

packages-%:
	tools/install-packages.sh $*

sources: packages-build
	[ -n "$$ZSTD_SOURCE_DIR" ] && [ -n "$$DTC_SOURCE_DIR" ] || tools/fetch-sources.sh build/deps

aarch64: sources
	$(call configure,aarch64)

host: packages-host sources
	$(call configure,host)
