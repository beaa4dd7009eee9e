// The decompressor adapter: zstd's decoding side under the loader's names. It is offered to ports; the boot itself
// calls none of it. A size_t result may be an error, which zdec_is_error tells.
#pragma once

#include <zstd.h>
#include <zstd_errors.h>

namespace velto {

bool zdec_is_error(size_t result);
ZSTD_ErrorCode zdec_get_error_number(size_t result);
const char* zdec_get_error_message(size_t result);

size_t zdec_get_context_workspace_size();
ZSTD_DCtx* zdec_place_context_in_workspace(void* workspace, size_t size);
// The image has no default allocator, so `allocator` must be a real one.
ZSTD_DCtx* zdec_create_context_with_allocator(ZSTD_customMem allocator);
size_t zdec_free_context(ZSTD_DCtx* context);

// The dictionary's bytes must outlive the object.
ZSTD_DDict* zdec_create_dictionary_by_reference(const void* dictionary, size_t size, ZSTD_customMem allocator);
size_t zdec_free_dictionary(ZSTD_DDict* dictionary);

size_t zdec_decompress_all(ZSTD_DCtx* context, void* destination, size_t capacity, const void* source, size_t size);
size_t zdec_decompress_with_dictionary(ZSTD_DCtx* context, void* destination, size_t capacity, const void* source,
                                       size_t size, const ZSTD_DDict* dictionary);

size_t zdec_get_stream_workspace_size(size_t window_size);
ZSTD_DStream* zdec_place_stream_in_workspace(size_t unused, void* workspace, size_t size);
size_t zdec_restart_stream(ZSTD_DStream* stream);
size_t zdec_advance_stream(ZSTD_DStream* stream, ZSTD_outBuffer* output, ZSTD_inBuffer* input);

size_t zdec_get_frame_compressed_size(const void* source, size_t size);
size_t zdec_parse_frame_header(ZSTD_FrameHeader* header, const void* source, size_t size);

}  // namespace velto
