// Throws and catches inside a DLL built like Qor_Tablet.dll, whose exception set-up is made on
// the first throw. Each probe answers 1 when the exception arrived where it should, intact.
#include <windows.h>

#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Kept out of line so that the exception has to leave a real call frame before it reaches the
// handler.
__attribute__((noinline)) void ThrowMessage(const std::string& text) { throw std::runtime_error(text); }

int CaughtMessage()
{
    try {
        ThrowMessage(std::string(300, 'x'));
    } catch (const std::runtime_error& error) {
        return std::strlen(error.what()) == 300;
    }
    return 0;
}

int CaughtBadAlloc()
{
    try {
        // Asks for about half the address space. The library may refuse the size itself with
        // length_error or fail in the allocation with bad_alloc; both count as success.
        std::vector<char> huge(static_cast<size_t>(-1) / 2);
        // Reached only if nothing was thrown; neither 0 nor 2 is the success answer.
        return huge.empty() ? 0 : 2;
    } catch (const std::bad_alloc&) {
        return 1;
    } catch (const std::length_error&) {
        return 1;
    }
}

int CaughtRethrown()
{
    std::exception_ptr captured;
    try {
        throw 42;
    } catch (...) {
        // The exception_ptr keeps the exception alive after this handler ends, so it can be thrown
        // again below.
        captured = std::current_exception();
    }
    try {
        std::rethrow_exception(captured);
    } catch (int value) {
        return value == 42;
    }
    return 0;
}

int CaughtNested()
{
    try {
        try {
            ThrowMessage("inner");
        } catch (const std::exception&) {
            // Throws the same object on with its real type, so the outer runtime_error handler
            // matches although this one caught it as std::exception.
            throw;
        }
    } catch (const std::runtime_error& error) {
        return std::string(error.what()) == "inner";
    }
    return 0;
}

}  // namespace

// Selects one probe by number; an unknown number answers 0, the same as a failure.
extern "C" __declspec(dllexport) int WINAPI Probe(int kind)
{
    switch (kind) {
    case 0: return CaughtMessage();
    case 1: return CaughtBadAlloc();
    case 2: return CaughtRethrown();
    case 3: return CaughtNested();
    default: return 0;
    }
}
