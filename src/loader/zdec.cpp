#include "loader/zdec.h"

namespace velto {

bool zdec_is_error(size_t result) { return ZSTD_isError(result) != 0; }

ZSTD_ErrorCode zdec_get_error_number(size_t result) { return ZSTD_getErrorCode(result); }

const char* zdec_get_error_message(size_t result) { return ZSTD_getErrorName(result); }

size_t zdec_get_context_workspace_size() { return ZSTD_estimateDCtxSize(); }

ZSTD_DCtx* zdec_place_context_in_workspace(void* workspace, size_t size) {
  return workspace ? ZSTD_initStaticDCtx(workspace, size) : nullptr;
}

ZSTD_DCtx* zdec_create_context_with_allocator(ZSTD_customMem allocator) { return ZSTD_createDCtx_advanced(allocator); }

size_t zdec_free_context(ZSTD_DCtx* context) { return ZSTD_freeDCtx(context); }

ZSTD_DDict* zdec_create_dictionary_by_reference(const void* dictionary, size_t size, ZSTD_customMem allocator) {
  return ZSTD_createDDict_advanced(dictionary, size, ZSTD_dlm_byRef, ZSTD_dct_auto, allocator);
}

size_t zdec_free_dictionary(ZSTD_DDict* dictionary) { return ZSTD_freeDDict(dictionary); }

size_t zdec_decompress_all(ZSTD_DCtx* context, void* destination, size_t capacity, const void* source, size_t size) {
  return ZSTD_decompressDCtx(context, destination, capacity, source, size);
}

size_t zdec_decompress_with_dictionary(ZSTD_DCtx* context, void* destination, size_t capacity, const void* source,
                                       size_t size, const ZSTD_DDict* dictionary) {
  return ZSTD_decompress_usingDDict(context, destination, capacity, source, size, dictionary);
}

size_t zdec_get_stream_workspace_size(size_t window_size) { return ZSTD_estimateDStreamSize(window_size); }

ZSTD_DStream* zdec_place_stream_in_workspace(size_t /*unused*/, void* workspace, size_t size) {
  return workspace ? ZSTD_initStaticDStream(workspace, size) : nullptr;
}

size_t zdec_restart_stream(ZSTD_DStream* stream) { return ZSTD_DCtx_reset(stream, ZSTD_reset_session_only); }

size_t zdec_advance_stream(ZSTD_DStream* stream, ZSTD_outBuffer* output, ZSTD_inBuffer* input) {
  return ZSTD_decompressStream(stream, output, input);
}

size_t zdec_get_frame_compressed_size(const void* source, size_t size) {
  return ZSTD_findFrameCompressedSize(source, size);
}

size_t zdec_parse_frame_header(ZSTD_FrameHeader* header, const void* source, size_t size) {
  return ZSTD_getFrameHeader(header, source, size);
}

}  // namespace velto
