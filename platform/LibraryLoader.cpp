/*
 * Maps a library name to a shared-object file name and loads it with dlopen, trying the folder of
 * the module holding an anchor address before the loader's normal search.
 */
#include "platform/LibraryLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

bool EndsWithDll(std::string_view name)
{
    if (name.size() < 4)
        return false;
    std::string_view tail = name.substr(name.size() - 4);
    // Only the name's side is lowered, so ".DLL", ".Dll" and ".dll" all match.
    return std::equal(tail.begin(), tail.end(), ".dll", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

std::string FolderOf(const void* anchor)
{
    Dl_info info{};
    if (anchor == nullptr || dladdr(anchor, &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    // The folder keeps its trailing slash, so a file name can be appended directly; a module path
    // without a slash gives no folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string LibraryFileName(std::string_view name)
{
    if (name.find('/') != std::string_view::npos)
        return std::string(name);
    if (EndsWithDll(name))
        name.remove_suffix(4);
    // For example "Kest.dll" loses its suffix and becomes "libKest.so".
    return "lib" + std::string(name) + ".so";
}

void* LoadLibraryByName(std::string_view name, const void* anchor)
{
    if (name.empty())
        return nullptr;
    const std::string file = LibraryFileName(name);
    // A path from the caller skips the anchor's folder and goes to dlopen as it is.
    if (file.find('/') == std::string::npos) {
        const std::string folder = FolderOf(anchor);
        if (!folder.empty()) {
            if (void* handle = dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL))
                return handle;
        }
    }
    // Also reached when the anchor's folder is unknown or the library is not there.
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(void* library, const char* symbol)
{
    return library == nullptr ? nullptr : dlsym(library, symbol);
}

void FreeLibrary(void* library)
{
    if (library != nullptr)
        dlclose(library);
}

}  // namespace platform
