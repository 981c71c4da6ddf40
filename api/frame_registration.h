// Registration of the DLL's unwind tables with the C++ runtime's unwinder, made on the first
// throw instead of at load (see exception_runtime.cpp).
#pragma once

#if defined(__i386__)
// The DWARF unwinder of x86 finds a module's tables only once they are registered.
void RegisterUnwindTablesOnce();
#else
// x86-64 unwinds through the image's own tables (.pdata, .xdata): nothing is registered.
inline void RegisterUnwindTablesOnce() {}
#endif
