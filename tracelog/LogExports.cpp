#include <cstring>
#include <string_view>

#include "platform/Export.h"
#include "tracelog/CLogWriter.h"

// The library's entry points. Nothing escapes them: a failure is a result
// of -1, never an exception.

namespace {

CLogWriter& Writer()
{
    static CLogWriter writer;
    return writer;
}

// Bounds the search for the end of a text that should be short.
std::string_view ShortText(const char* text)
{
    constexpr size_t kLimit = 4096;
    return text == nullptr ? std::string_view() : std::string_view(text, strnlen(text, kLimit));
}

}  // namespace

SECS_EXPORT int log_init(void)
{
    try {
        return Writer().Init() ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

SECS_EXPORT int log_release(void)
{
    try {
        Writer().Release();
        return 0;
    } catch (...) {
        return -1;
    }
}

SECS_EXPORT int log_cmd(const char* /*command*/)
{
    return -1;
}

SECS_EXPORT int log_info(const char* connection, const char* subtitle, const char* category,
                         const void* data, int length)
{
    try {
        const size_t size = data == nullptr || length < 0 ? 0 : static_cast<size_t>(length);
        return Writer().Write(ShortText(connection), ShortText(category), ShortText(subtitle), data,
                              size)
                   ? 0
                   : -1;
    } catch (...) {
        return -1;
    }
}
