#pragma once

#include <string>

#include "halvane/CHalvaneExport.h"
#include "kest/CKestExport.h"

// Loads a library by name or path, as the system does (from the test's own
// folder first), and calls its "DllCreateInterface". Null when the library,
// its export or the object is missing. Libraries stay loaded.
void* CreateLibraryObject(const std::string& library);
int CallDllCreateInterface(const std::string& library, void** out);

inline CKestExport* CreateKest(const std::string& library = "Kest.DLL")
{
    return static_cast<CKestExport*>(CreateLibraryObject(library));
}

inline CHalvaneExport* CreateEngine()
{
    return static_cast<CHalvaneExport*>(CreateLibraryObject("Halvane"));
}
