// The packet's exception: thrown only when a key chain is full. Every export catches it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class COrvException : public std::exception {
public:
    // `file` may be null. The description, which what() answers, is built here once.
    COrvException(const char* file, std::int32_t line, std::string message, std::uint16_t status);

    const char* what() const noexcept override { return m_description.c_str(); }

    const char* File() const { return m_file; }
    std::int32_t Line() const { return m_line; }
    const std::string& Message() const { return m_message; }
    std::uint16_t Status() const { return m_status; }

private:
    const char* m_file;
    std::int32_t m_line;
    std::string m_message;
    std::uint16_t m_status;
    std::string m_description;
};
