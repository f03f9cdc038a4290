#include "morvane/app/LargeBlocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void MapLargeBlocks()
{
#if defined(__GLIBC__)
    // Setting the bound also keeps the library from moving it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlock));
#endif
}
