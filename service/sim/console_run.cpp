/*
 * Runs the tablet service for a console: one thread reads commands from standard input and prints
 * the replies, while the calling thread waits for the end of input or Ctrl-C. Two events carry
 * these signals to the wait, after which the service is stopped. A failed start returns 1, a
 * normal end 0.
 */
#include "service/sim/console_run.h"

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "service/sim/log_file.h"
#include "service/sim/sim_commands.h"
#include "service/win_handles.h"

namespace qor::sim {
namespace {

// Console control handlers get no context of their own.
HANDLE g_interrupted = nullptr;

BOOL WINAPI OnConsoleControl(DWORD)
{
    SetEvent(g_interrupted);
    // TRUE marks the signal as handled; otherwise the default handler would end the process before
    // the service is stopped.
    return TRUE;
}

void WriteLine(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    // A piped stdout is buffered, so without the flush a program waiting for the reply might not
    // see it.
    std::fflush(stdout);
}

}  // namespace

int RunOnConsole(const SimOptions& options)
{
    // Shared with the input thread, which a Ctrl-C leaves blocked in its read.
    const auto service = std::make_shared<service::TabletService>(options.service, MakeModel(options));
    // The log is attached before Start, so the first request is already written.
    if (!options.logFile.empty() && !WriteLogLinesTo(options.logFile, service->Log())) {
        std::fprintf(stderr, "tablet-sim: cannot create the log file %s\n", options.logFile.c_str());
        return 1;
    }
    switch (service->Start()) {
    case service::StartResult::Started:
        break;
    case service::StartResult::AlreadyRunning:
        std::fprintf(stderr, "tablet-sim: another tablet service is running\n");
        return 1;
    case service::StartResult::Failed:
        std::fprintf(stderr, "tablet-sim: cannot create the named objects (error %lu)\n", GetLastError());
        return 1;
    }

    const service::UniqueHandle interrupted = service::MakeEvent(true);
    const service::UniqueHandle inputEnded = service::MakeEvent(true);
    // Set before the handler is installed, because the handler uses it without a check.
    g_interrupted = interrupted.Get();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    WriteLine("ready");

    std::thread input([service, ended = inputEnded.Get()] {
        CommandChannel commands(*service);
        std::string line;
        while (std::getline(std::cin, line))
            WriteLine(commands.Run(line));
        SetEvent(ended);
    });
    const HANDLE waits[] = {inputEnded.Get(), interrupted.Get()};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    service->Stop();
    // Index 0 is the end of input: the thread has left its loop and can be joined. After Ctrl-C it
    // may still sit in getline, and a join could wait forever.
    if (woken == WAIT_OBJECT_0)
        input.join();
    else
        input.detach();
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    return 0;
}

}  // namespace qor::sim
