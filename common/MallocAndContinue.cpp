/*
 * Widens the count to int64_t and forwards to common_mallocAndContinue.
 */
#include "common/MallocAndContinue.h"

#include "common/CommonExports.h"

char** MallocAndContinue(int count, const char* const* texts)
{
    return common_mallocAndContinue(static_cast<int64_t>(count), texts);
}
