// What the client programs of the tests share: their command loop, bytes as hexadecimal text,
// and OrvEventEx called from one command line.
#pragma once

#include <windows.h>

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace qor::test {

// Carries out one command per line of standard input, answering each with the one line `run`
// returns, until the input ends; the program's exit code. "after NAME LINE" carries LINE out once
// the named event NAME is set, so that a test can release several clients at the same moment.
int ServeCommandLines(std::string (*run)(const std::string& line));

// The "load" command: loads Qor_Tablet.dll as an application would (from beside the program) into
// `library`; "ok", or "error" and the system's error code.
std::string LoadWintabLibrary(HMODULE& library);

// A window message as the clients report it, "NUMBER:WPARAM:LPARAM", the parameters at their
// full width: in a 64-bit process a long would hide how they were widened.
std::string MessageText(const MSG& message);

// Upper-case hexadecimal, "-" for no bytes.
std::string Hex(const void* bytes, std::size_t size);
std::vector<unsigned char> FromHex(const std::string& text);

// The words "COMMAND SIZE DATAHEX ID:MODE:VALUE..." (DATAHEX "-" for none) as one OrvEventEx
// call over a buffer of SIZE bytes; answers "RESULT HEX" with the answered bytes that fit.
std::string CallOrvEventEx(HMODULE library, std::istream& words);

}  // namespace qor::test
