/*
 * Assembles the description from optional parts: file and line only when a file name is given, the
 * status only when nonzero, then the quoted message.
 */
#include "link/orv_exception.h"

#include <cstdio>
#include <utility>

COrvException::COrvException(const char* file, std::int32_t line, std::string message,
                             std::uint16_t status)
    : m_file(file), m_line(line), m_message(std::move(message)), m_status(status)
{
    if (m_file != nullptr)
        m_description += "File: " + std::string(m_file) + ", Line: " + std::to_string(m_line) + ", ";
    if (m_status != 0) {
        // A 16-bit status needs at most four digits, as ffff, plus the terminator.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(m_status));
        m_description += "Status: " + std::string(hex) + ", ";
    }
    m_description += " \"" + m_message + "\"";
}
