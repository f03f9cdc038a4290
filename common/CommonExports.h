#pragma once

// The exported functions of libCommon.so. Every text or block they return
// is a Common block: the receiver frees it with common_free, whichever
// library it lives in. Counts, indexes and sizes are 64-bit signed.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define COMMON_API __attribute__((visibility("default")))

// List text
COMMON_API int64_t common_listSplit(const char* list, int64_t* count, char*** elements);
COMMON_API char* common_listSplitDataGetRow(int64_t index, char** elements);
COMMON_API char* common_listJoin(int64_t count, const char* const* elements);
COMMON_API char* common_listAppend(const char* list, const char* const* elements, int64_t count);
COMMON_API char* common_listCombine(const char* list, const char* tail);
COMMON_API char* common_listElement(const char* list, int64_t i, int64_t j, int64_t k);

// Common blocks and hex text
COMMON_API void* common_malloc(int64_t size);
COMMON_API void common_free(void* block);
COMMON_API char* common_BinaryToHex(const void* data, int64_t length);
COMMON_API char** common_mallocAndContinue(int64_t count, const char* const* texts);

// SML display text
COMMON_API int64_t common_switchSemiSML(const char* itemText, char** display);

#ifdef __cplusplus
}
#endif
