#include "bench/partner.h"

#include <cstring>

namespace qor::bench {

std::string SharedObjectName(std::uint32_t parentPid, const char* object)
{
    return "QorServiceBench." + std::to_string(parentPid) + "." + object;
}

Partner Partner::Start(const char* role, PartnerProgram program)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return Partner(service::UniqueHandle());
    std::wstring programPath(path, length);
#if defined(_WIN64)
    if (program == PartnerProgram::ServiceSide) {
        const std::wstring directory = programPath.substr(0, programPath.find_last_of(L'\\'));
        programPath = directory.substr(0, directory.find_last_of(L'\\')) +
                      programPath.substr(programPath.find_last_of(L'\\'));
    }
#endif
    std::wstring commandLine = L"\"" + programPath + L"\" ";
    commandLine.append(role, role + std::strlen(role));  // the roles are ASCII
    commandLine += L" " + std::to_wstring(GetCurrentProcessId());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return Partner(service::UniqueHandle());
    CloseHandle(started.hThread);
    return Partner(service::UniqueHandle(started.hProcess));
}

std::optional<DWORD> Partner::ExitCode(DWORD timeoutMs) const
{
    DWORD code = 0;
    if (WaitForSingleObject(m_process.Get(), timeoutMs) != WAIT_OBJECT_0 || !GetExitCodeProcess(m_process.Get(), &code))
        return std::nullopt;
    return code;
}

Partner::~Partner()
{
    if (m_process && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT)
        TerminateProcess(m_process.Get(), 1);
}

service::UniqueHandle OpenParent(std::uint32_t parentPid)
{
    return service::UniqueHandle(OpenProcess(SYNCHRONIZE, FALSE, parentPid));
}

}  // namespace qor::bench
