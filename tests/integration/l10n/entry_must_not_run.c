/* The test localisation library's entry point. The library is only ever read for its strings;
   were it loaded to run, this ends the process with a code the tests look for. */
#include <windows.h>

#define CODE_RAN_IN_LOCALISATION_LIBRARY 0xC0DE

BOOL WINAPI LocalisationLibraryEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        ExitProcess(CODE_RAN_IN_LOCALISATION_LIBRARY);
    return TRUE;
}
