# zstd's decoder and libfdt, compiled unmodified from their releases.
foreach(variable ZSTD_SOURCE_DIR DTC_SOURCE_DIR)
  cmake_path(ABSOLUTE_PATH ${variable} BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
endforeach()
if(NOT EXISTS ${ZSTD_SOURCE_DIR}/lib/zstd.h OR NOT EXISTS ${DTC_SOURCE_DIR}/libfdt/libfdt.h)
  message(FATAL_ERROR "ZSTD_SOURCE_DIR and DTC_SOURCE_DIR must name unpacked releases of zstd 1.5.7 and dtc 1.7.2")
endif()

set(zstd_sources
  common/entropy_common.c common/error_private.c common/fse_decompress.c common/xxhash.c common/zstd_common.c
  decompress/huf_decompress.c decompress/zstd_ddict.c decompress/zstd_decompress.c decompress/zstd_decompress_block.c)
list(TRANSFORM zstd_sources PREPEND ${ZSTD_SOURCE_DIR}/lib/)
function(add_zstd_decoder name)
  add_library(${name} STATIC ${zstd_sources})
  target_include_directories(${name} SYSTEM PUBLIC ${ZSTD_SOURCE_DIR}/lib)
  target_compile_definitions(${name}
    INTERFACE ZSTD_STATIC_LINKING_ONLY=
    # The host tests run the same plain C as the image: no x86 assembly, no second copy of the decoder.
    PUBLIC ZSTD_TRACE=0 ZSTD_DISABLE_ASM DYNAMIC_BMI2=0)
endfunction()

add_zstd_decoder(zstd)
# Nearly all of a boot is spent here. Both -mstrict-align and LTO make it markedly slower.
target_compile_options(zstd PRIVATE -O2)

set(fdt_sources fdt.c fdt_empty_tree.c fdt_ro.c fdt_rw.c fdt_sw.c fdt_wip.c)
list(TRANSFORM fdt_sources PREPEND ${DTC_SOURCE_DIR}/libfdt/)
add_library(fdt STATIC ${fdt_sources})
target_include_directories(fdt SYSTEM PUBLIC ${DTC_SOURCE_DIR}/libfdt)
