// Files for tests: a private directory that is removed with everything in it, and whole-file reads.
#pragma once

#include <string>

namespace qor::test {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::wstring& Root() const { return m_root; }
    std::wstring Path(const std::wstring& name) const { return m_root + L"\\" + name; }

private:
    std::wstring m_root;
};

// The file's bytes, or an empty text when it does not exist.
std::string ReadWholeFile(const std::wstring& path);
bool FileExists(const std::wstring& path);

// The directory holding the running test program (and the DLL and the other test programs).
std::wstring ProgramDirectory();
// The directory of the 32-bit tablet-sim.exe with its configs\ and strokes\, and of the tools:
// the program's own, or, for a 64-bit test program in bin\x64, the bin\ above it.
std::wstring ServiceDirectory();

std::string Narrow(const std::wstring& text);

}  // namespace qor::test
