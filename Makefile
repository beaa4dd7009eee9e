# The front door. Each command installs and fetches what it needs; CMake does the building.
MAKEFLAGS += --no-print-directory
.SILENT:
.NOTPARALLEL:
.PHONY: boot test image fuzz bench lint clean image-arguments sources aarch64 host

CMDLINE ?= efi=debug
FUZZ_SECONDS ?= 600

# The user's values reach the scripts through the environment, exactly as typed.
$(foreach name,CMDLINE KERNEL CODE_SIZE OUT ZSTD_LEVEL ZSTD_SOURCE_DIR DTC_SOURCE_DIR, \
  $(eval override export $(name) := $$(value $(name))))

# CMake cannot reuse the cache of a checkout that has moved.
configure = cmake --preset $(1) --no-warn-unused-cli \
  $$(grep -qsFx "CMAKE_HOME_DIRECTORY:INTERNAL=$$PWD" build/$(1)/CMakeCache.txt || echo --fresh) \
  -DZSTD_SOURCE_DIR="$${ZSTD_SOURCE_DIR:-build/deps/zstd}" \
  -DDTC_SOURCE_DIR="$${DTC_SOURCE_DIR:-build/deps/dtc}" >/dev/null

tidy_each = xargs -P "$$(nproc)" -n 1 clang-tidy --quiet --extra-arg=-fno-caret-diagnostics

boot: packages-boot aarch64
	cmake --build build/aarch64
	python3 -B tests/boot/machine.py

test: packages-boot packages-test aarch64 host
	cmake --build build/aarch64
	cmake --build build/host
	ctest --test-dir build/host --parallel "$$(nproc)" --output-on-failure --no-tests=error

image: image-arguments aarch64
	cmake --build build/aarch64 --target loader zstd fdt
	tools/pack-image.sh build/aarch64/lib/*.a

# The corpus is kept from run to run. An input that breaks something is saved beside it.
fuzz: host
	cmake --build build/host --target fuzz_boot
	mkdir -p build/fuzz/corpus
	cd build/fuzz && ../host/tests/host/fuzz_boot -fork="$$(nproc)" -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -use_value_profile=1 -timeout=20 -ignore_timeouts=0 -ignore_ooms=0 corpus

bench: packages-boot aarch64
	cmake --build build/aarch64
	python3 -B tests/boot/bench.py

lint: packages-lint aarch64 host
	find src tests -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror
	find src tests/boot -name '*.cpp' | $(tidy_each) -p build/aarch64
	find tests/host -name '*.cpp' | $(tidy_each) -p build/host

clean:
	rm -rf build

image-arguments:
	tools/pack-image.sh

packages-%:
	tools/install-packages.sh $*

sources: packages-build
	[ -n "$$ZSTD_SOURCE_DIR" ] && [ -n "$$DTC_SOURCE_DIR" ] || tools/fetch-sources.sh build/deps

aarch64: sources
	$(call configure,aarch64)

host: packages-host sources
	$(call configure,host)
