/*
 * Binds the tracing library lazily and hands it trace records. EnsureLoaded is the gate every
 * record passes: it loads the library once, resolves four entry points and publishes them through
 * m_bValid, after which Write calls log_info without the lock. Each Trace method checks the enable
 * flag, picks a category, builds any subtitle and byte span, and passes them to Write. The
 * constructor already tries to bind and, on success, calls log_init.
 */
#include "kest/CLogDllDelegate.h"

#include <climits>
#include <cstring>

#include "platform/LibraryLoader.h"
#include "runtime/vAutoLock.h"

namespace {

// An address inside this library: the tracing library is looked for next to
// it first.
const char kModuleAnchor = 0;

// Clamps a C string's length to INT_MAX, since Write takes an int length; a null text counts as 0.
int TextLength(const char* text)
{
    if (text == nullptr)
        return 0;
    const size_t length = std::strlen(text);
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

// "S<stream>F<function>", cut to the 15 characters a subtitle may have.
std::string Subtitle(int stream, int function)
{
    // For stream 1 and function 13 this gives "S1F13"; a negative number keeps its minus sign.
    std::string subtitle = "S" + std::to_string(stream) + "F" + std::to_string(function);
    if (subtitle.size() > 15)
        subtitle.resize(15);
    return subtitle;
}

}  // namespace

CLogDllDelegate::CLogDllDelegate(const char* dllName)
    : m_szDllName(dllName == nullptr ? "" : dllName)
{
    // Resolve and CheckValid are virtual, but when called from the constructor they run as this
    // class's own versions, never a derived class's overrides.
    Init();
}

// The library stays loaded: another thread may still be inside log_info,
// and the system never unloads a library it bound.
CLogDllDelegate::~CLogDllDelegate() = default;

void CLogDllDelegate::Resolve()
{
    m_pfnInit = reinterpret_cast<log_init_proc>(platform::FindSymbol(m_hModule, "log_init"));
    m_pfnRelease =
        reinterpret_cast<log_release_proc>(platform::FindSymbol(m_hModule, "log_release"));
    m_pfnCmd = reinterpret_cast<log_cmd_proc>(platform::FindSymbol(m_hModule, "log_cmd"));
    m_pfnInfo = reinterpret_cast<log_info_proc>(platform::FindSymbol(m_hModule, "log_info"));
}

void CLogDllDelegate::CheckValid()
{
    // All four entry points must be present; the release store publishes the pointers Resolve
    // stored to any thread that reads m_bValid with acquire.
    m_bValid.store(m_pfnInit != nullptr && m_pfnRelease != nullptr && m_pfnCmd != nullptr &&
                       m_pfnInfo != nullptr,
                   std::memory_order_release);
}

bool CLogDllDelegate::EnsureLoaded()
{
    // Fast path: once bound, no lock is taken.
    if (m_bValid.load(std::memory_order_acquire))
        return true;
    vAutoLock guard(&m_lock, 0);
    // Checked again under the lock, because another thread may have finished binding while this
    // one waited.
    if (m_bValid.load(std::memory_order_acquire))
        return true;
    // A module that loaded earlier but lacked an entry point is not loaded again; only its symbols
    // are looked up again.
    if (m_hModule == nullptr)
        m_hModule = platform::LoadLibraryByName(m_szDllName, &kModuleAnchor);
    if (m_hModule == nullptr)
        return false;
    Resolve();
    CheckValid();
    return m_bValid.load(std::memory_order_acquire);
}

void CLogDllDelegate::Init()
{
    if (EnsureLoaded())
        m_pfnInit();
}

void CLogDllDelegate::SetEnable(bool on)
{
    m_bEnable.store(on);
}

bool CLogDllDelegate::IsEnabled() const
{
    return m_bEnable.load();
}

void CLogDllDelegate::Write(const char* connection, const char* subtitle, const char* category,
                            const void* data, int length)
{
    if (EnsureLoaded())
        m_pfnInfo(connection, subtitle, category, data, length);
}

void CLogDllDelegate::TraceMessage(const std::string& connection, const char* category,
                                   int stream, int function, const char* text)
{
    // Checked before Subtitle so that a disabled trace builds no string.
    if (!IsEnabled())
        return;
    const std::string subtitle = Subtitle(stream, function);
    // A null text goes out as "" with length 0, so these text traces never hand Write a null data
    // pointer.
    Write(connection.c_str(), subtitle.c_str(), category, text == nullptr ? "" : text,
          TextLength(text));
}

void CLogDllDelegate::TraceText(const std::string& connection, const char* category,
                                const char* text)
{
    if (IsEnabled())
        Write(connection.c_str(), nullptr, category, text == nullptr ? "" : text,
              TextLength(text));
}

void CLogDllDelegate::TraceSecs2S(const std::string& connection, int stream, int function,
                                  const char* text)
{
    TraceMessage(connection, "Secs2MsgS", stream, function, text);
}

void CLogDllDelegate::TraceSecs2R(const std::string& connection, int stream, int function,
                                  const char* text)
{
    TraceMessage(connection, "Secs2MsgR", stream, function, text);
}

void CLogDllDelegate::TraceHeaderR(const std::string& connection, const unsigned char* header)
{
    // Exactly 10 bytes are read from header, so the caller must supply at least that many.
    if (IsEnabled() && header != nullptr)
        Write(connection.c_str(), nullptr, "MsgHeaderHexR", header, 10);
}

void CLogDllDelegate::TraceHeaderS(const std::string& connection, const unsigned char* header)
{
    if (IsEnabled() && header != nullptr)
        Write(connection.c_str(), nullptr, "MsgHeaderHexS", header, 10);
}

void CLogDllDelegate::TraceLowLevelS(const std::string& connection, const void* data, int length)
{
    // data and length are passed through as given, with no null or range check.
    if (IsEnabled())
        Write(connection.c_str(), nullptr, "LowLevelReadWriteS", data, length);
}

void CLogDllDelegate::TraceLowLevelR(const std::string& connection, const void* data, int length)
{
    if (IsEnabled())
        Write(connection.c_str(), nullptr, "LowLevelReadWriteR", data, length);
}

void CLogDllDelegate::TraceState(const std::string& connection, const char* state)
{
    TraceText(connection, "ConnectState", state);
}

void CLogDllDelegate::TraceOther(const std::string& connection, const char* text)
{
    TraceText(connection, "OtherMsg", text);
}
