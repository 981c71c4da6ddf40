#include "link/library_thread.h"

namespace {

HMODULE ModuleOfThisLibrary()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleOfThisLibrary), &module);
    return module;
}

}  // namespace

HANDLE StartLibraryThread(LPTHREAD_START_ROUTINE routine, LPVOID parameter)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&ModuleOfThisLibrary),
                            &module))
        return nullptr;
    const HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
    if (!thread)
        FreeLibrary(module);
    return thread;
}

void EndLibraryThread()
{
    FreeLibraryAndExitThread(ModuleOfThisLibrary(), 0);
}
