// A thread of the library's own: it holds a reference on the module from before it exists until
// it has ended, so that an application that frees the library cannot unload the code under it.
#pragma once

#include <windows.h>

// Starts `routine`, taking the thread's module reference first: were the thread to take it
// itself, an application that frees the library at once could unload it (and wait for the
// thread under the loader lock) before the thread got that far. The thread's handle, or null.
HANDLE StartLibraryThread(LPTHREAD_START_ROUTINE routine, LPVOID parameter);

// Ends the calling library thread and drops its module reference in one step, so that the
// library may unload right then.
[[noreturn]] void EndLibraryThread();
