#pragma once

#include <string>
#include <string_view>

namespace platform {

// The file a library name stands for: "Kest.DLL" and "Kest" both give
// "libKest.so". A name with a '/' is a path and is kept as it is.
std::string LibraryFileName(std::string_view name);

// Loads a library by name: first from the folder of the module that holds
// `anchor` (any address inside the caller's own library or program), then
// through the normal search. Returns the handle, or nullptr.
void* LoadLibraryByName(std::string_view name, const void* anchor);

// The address of an exported symbol, or nullptr.
void* FindSymbol(void* library, const char* symbol);

void FreeLibrary(void* library);

}  // namespace platform
