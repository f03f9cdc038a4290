#pragma once

// The one export of every library that is bound by name:
//   int DllCreateInterface(void** interfacePointer, int reserved);
// A null address gives 2 and nothing else. Otherwise the pointer is set to
// null, then to a new interface object (it stays null when none could be
// made), and the result is 0. The object belongs to the caller, who destroys
// it through the interface's own release operation. reserved is always 0.
using DllCreateInterfaceProc = int (*)(void** interfacePointer, int reserved);

inline constexpr char kDllCreateInterfaceName[] = "DllCreateInterface";

// The whole of such an export for a library whose objects are Impl seen as
// Interface: an Impl that cannot be made (an exception while constructing)
// leaves the pointer null, and the result is still 0.
template <class Interface, class Impl>
int CreateInterfaceObject(void** interfacePointer)
{
    if (interfacePointer == nullptr)
        return 2;
    *interfacePointer = nullptr;
    try {
        Interface* object = new Impl();
        *interfacePointer = object;
    } catch (...) {
    }
    return 0;
}
