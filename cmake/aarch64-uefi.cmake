# Toolchain for code that runs under UEFI on AArch64, with no library beneath it.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

string(JOIN " " flags
  --target=aarch64-none-elf
  -ffreestanding
  -nostdlibinc  # the compiler's own headers only
  -ffixed-x18   # UEFI reserves it for the platform
  # On an affected Cortex-A53, a 64-bit multiply-accumulate directly behind a load or store can give a wrong result.
  -mfix-cortex-a53-835769
  -fno-stack-protector
  -fno-unwind-tables
  -ffunction-sections
  -fdata-sections
  # Reach everything relative to the program counter, even what is only declared: nothing could fill in a GOT.
  -fpie
  -fvisibility=hidden
  -Xclang -fapply-global-visibility-to-externs)
# Not the _INIT forms: those would be cached, and joined by the CFLAGS meant for the build machine.
set(CMAKE_ASM_FLAGS "${flags}")
set(CMAKE_C_FLAGS "${flags}")
set(CMAKE_CXX_FLAGS "${flags} -fno-exceptions -fno-rtti")

set(CMAKE_CXX_LINK_EXECUTABLE "ld.lld <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> -o <TARGET>")
