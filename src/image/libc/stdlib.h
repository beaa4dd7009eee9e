// What zstd expects of <stdlib.h>. The image has no heap, so zstd's default allocator always fails.
#pragma once

#include <stddef.h>

#define malloc(size) NULL
#define calloc(count, size) NULL
#define free(block) ((void)(block))
