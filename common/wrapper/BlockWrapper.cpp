// The block and hex functions of the wrapper layer.

#include "common/CommonExports.h"
#include "common/wrapper/CommonWrapper.h"

#include <cstring>
#include <memory>

std::string BinaryToHexString(const void* bytes, int length)
{
    // The Common block goes back to common_free when `text` leaves scope, also if building the
    // std::string throws; the std::string copies up to the first zero byte.
    const std::unique_ptr<char, decltype(&common_free)> text(
        common_BinaryToHex(bytes, static_cast<int64_t>(length)), &common_free);
    return std::string(text.get());
}

void* CommonMallocCopy(int64_t size, const void* bytes)
{
    void* block = common_malloc(size);
    // With a null source, or a size of 0 or less, the block is returned with the contents
    // common_malloc gave it.
    if (bytes != nullptr && size > 0)
        std::memcpy(block, bytes, static_cast<std::size_t>(size));
    return block;
}

char* CommonMallocString(const std::string& text)
{
    return static_cast<char*>(CommonMallocCopy(static_cast<int64_t>(text.size()), text.data()));
}
