/*
 * Loads a library through the platform loader and calls its DllCreateInterface(out, 0) export.
 * CreateLibraryObject turns any nonzero result into null.
 */
#include "tests/kest/support/LibraryObjects.h"

#include "platform/LibraryLoader.h"

namespace {
const char kAnchor = 0;
}

int CallDllCreateInterface(const std::string& library, void** out)
{
    void* module = platform::LoadLibraryByName(library, &kAnchor);
    if (module == nullptr)
        return -1;
    auto create = reinterpret_cast<int (*)(void**, int)>(
        platform::FindSymbol(module, "DllCreateInterface"));
    if (create == nullptr)
        return -1;
    return create(out, 0);
}

void* CreateLibraryObject(const std::string& library)
{
    void* object = nullptr;
    if (CallDllCreateInterface(library, &object) != 0)
        return nullptr;
    return object;
}
