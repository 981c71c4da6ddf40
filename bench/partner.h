// The other side of a cross-process measurement: a copy of this program, started with a role and
// the parent's process id, from which both sides name the objects they share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "service/win_handles.h"

namespace qor::bench {

// "QorServiceBench.<parent pid>.<object>": private to one run of the benchmark.
std::string SharedObjectName(std::uint32_t parentPid, const char* object);

// Which program a partner runs: this one, or for a partner that hosts the service the 32-bit
// build of it, as the service is a 32-bit program serving applications of both bitnesses (in a
// 64-bit run, bin\service_bench.exe above bin\x64\).
enum class PartnerProgram { ThisOne, ServiceSide };

class Partner {
public:
    // Starts `<program> <role> <this process id>`; an empty partner when that fails.
    static Partner Start(const char* role, PartnerProgram program = PartnerProgram::ThisOne);

    explicit operator bool() const { return static_cast<bool>(m_process); }
    HANDLE Process() const { return m_process.Get(); }
    // Its exit code once it has ended within `timeoutMs`; nothing when it has not.
    std::optional<DWORD> ExitCode(DWORD timeoutMs) const;

    // A partner still running when the measurement is over is ended.
    ~Partner();
    Partner(Partner&&) noexcept = default;
    Partner& operator=(Partner&&) = delete;

private:
    explicit Partner(service::UniqueHandle process) : m_process(std::move(process)) {}

    service::UniqueHandle m_process;
};

// The parent a partner serves, so that the partner can stop waiting when the parent is gone.
service::UniqueHandle OpenParent(std::uint32_t parentPid);

}  // namespace qor::bench
