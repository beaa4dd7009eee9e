/*
 * Exercises the zdec functions on frames made by the ordinary zstd encoder: in one call, as a
 * stream and with a dictionary. A context or stream can be placed in memory that the caller owns,
 * after asking how much it needs, and that memory must outlive it. One created with an allocator
 * has to be freed instead. Errors come back inside the returned size, so test a result with
 * zdec_is_error before using it as a length.
 */
#include "loader/zdec.h"

#include "checked_machine.h"

namespace velto {
namespace {

TEST(Zdec, DecompressesInOneCallFromAWorkspace) {
  const std::string text = pattern(1000);
  const std::string frame = compress(text);
  std::vector<char> workspace(zdec_get_context_workspace_size());
  // A missing workspace gives a null context rather than an error code.
  EXPECT_EQ(zdec_place_context_in_workspace(nullptr, workspace.size()), nullptr);
  ZSTD_DCtx* context = zdec_place_context_in_workspace(workspace.data(), workspace.size());

  std::string out(text.size(), '\0');
  // One byte too little room must give an error, not a shortened text. The same context then
  // decompresses the frame properly, so a failure does not spoil it.
  const size_t cut = zdec_decompress_all(context, out.data(), out.size() - 1, frame.data(), frame.size());
  EXPECT_TRUE(zdec_is_error(cut));
  EXPECT_EQ(zdec_get_error_number(cut), 70);
  EXPECT_STREQ(zdec_get_error_message(cut), "Destination buffer is too small");
  EXPECT_EQ(zdec_decompress_all(context, out.data(), out.size(), frame.data(), frame.size()), text.size());
  EXPECT_EQ(out, text);

  ZSTD_FrameHeader header;
  EXPECT_EQ(zdec_parse_frame_header(&header, frame.data(), frame.size()), 0);
  EXPECT_EQ(header.checksumFlag, 1);
  // Given two frames in a row, the function measures only the first, which is how a caller finds
  // where the next begins.
  EXPECT_EQ(zdec_get_frame_compressed_size((frame + frame).data(), 2 * frame.size()), frame.size());
}

TEST(Zdec, StreamsAndRestarts) {
  const std::string text = pattern(1000);
  const std::string frame = compress(text);
  // The window of 1024 bytes covers the whole text of 1000.
  std::vector<char> workspace(zdec_get_stream_workspace_size(1024));
  EXPECT_EQ(zdec_place_stream_in_workspace(0, nullptr, workspace.size()), nullptr);
  ZSTD_DStream* stream = zdec_place_stream_in_workspace(0, workspace.data(), workspace.size());

  std::string out(text.size(), '\0');
  ZSTD_outBuffer output{out.data(), out.size(), 0};
  // Twenty bytes stop the stream in the middle of the frame. Without the restart, it would take
  // the start of the complete input for the continuation.
  ZSTD_inBuffer beginning{frame.data(), 20, 0};
  EXPECT_FALSE(zdec_is_error(zdec_advance_stream(stream, &output, &beginning)));
  EXPECT_EQ(zdec_restart_stream(stream), 0);
  ZSTD_inBuffer whole{frame.data(), frame.size(), 0};
  // Zero means that the frame is finished and fully written out. The output position is not reset
  // after the first attempt, so this also shows that the 20 bytes produced no output.
  EXPECT_EQ(zdec_advance_stream(stream, &output, &whole), 0);
  EXPECT_EQ(out, text);
}

TEST(Zdec, UsesTheGivenAllocatorAndADictionaryInPlace) {
  const std::string text = pattern(200);
  std::string frame(300, '\0');
  ZSTD_CCtx* encoder = ZSTD_createCCtx();
  // The dictionary has the same content as the text, so the frame depends on it heavily and cannot
  // be decoded alone.
  frame.resize(ZSTD_compress_usingDict(encoder, frame.data(), frame.size(), pattern(200).data(), 200, text.data(),
                                       text.size(), 3));
  ZSTD_freeCCtx(encoder);

  int blocks = 0;
  // The opaque pointer leads to the counter, which rises with each allocation and falls with each
  // release, so it ends at zero only if both are balanced.
  const ZSTD_customMem allocator{[](void* count, size_t size) { return ++*static_cast<int*>(count), malloc(size); },
                                 [](void* count, void* address) { --*static_cast<int*>(count), free(address); },
                                 &blocks};
  ZSTD_DCtx* context = zdec_create_context_with_allocator(allocator);
  // The dictionary refers to the bytes of text without copying them, so text must live until the
  // dictionary is freed.
  ZSTD_DDict* dictionary = zdec_create_dictionary_by_reference(text.data(), text.size(), allocator);
  EXPECT_EQ(blocks, 2) << "a copy of the dictionary would be a third";

  std::string out(text.size(), '\0');
  EXPECT_TRUE(zdec_is_error(zdec_decompress_all(context, out.data(), out.size(), frame.data(), frame.size())));
  EXPECT_EQ(zdec_decompress_with_dictionary(context, out.data(), out.size(), frame.data(), frame.size(), dictionary),
            text.size());
  EXPECT_EQ(out, text);
  EXPECT_EQ(zdec_free_dictionary(dictionary), 0);
  EXPECT_EQ(zdec_free_context(context), 0);
  EXPECT_EQ(blocks, 0);
}

}  // namespace
}  // namespace velto
