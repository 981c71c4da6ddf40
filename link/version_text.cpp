/*
 * Turns a dotted version text into a version record by blanking its separators and reading the
 * numbers that remain. The number of full stops picks the form: none gives the default record, one
 * gives a major number followed by minor and revision run together, two or more give the full form
 * with stage and build.
 */
#include "link/version_text.h"

#include <cctype>
#include <string>
#include <vector>

namespace qor {
namespace {

struct StageLetter {
    char letter;
    uint8_t stage;
};

// A letter after the second full stop names the release stage; F, '-' and '.' only separate.
constexpr StageLetter kStageLetters[] = {
    {'A', 1}, {'a', 1}, {'B', 2}, {'b', 2}, {'W', 3}, {'w', 3}, {'F', 5},
    {'D', 4}, {'d', 4}, {'-', 5}, {'.', 5}, {'?', 0},
};
constexpr uint8_t kNoStage = 5;

// Reads up to `count` decimal numbers separated by blanks, stopping at the first text that is
// not one (as a scanf of "%d %d ..." would).
std::vector<long> ReadNumbers(const std::string& text, size_t count)
{
    std::vector<long> numbers;
    size_t pos = 0;
    while (numbers.size() < count) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        const size_t start = pos;
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
            ++pos;
        const size_t digits = pos;
        long value = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            value = value * 10 + (text[pos] - '0');
            if (value > 0xFFFFFFF)
                value %= 0x1000000;  // only the low byte survives; keep the arithmetic small
            ++pos;
        }
        // A sign without digits counts as no number and ends the reading too.
        if (pos == digits)
            break;
        numbers.push_back(text[start] == '-' ? -value : value);
    }
    return numbers;
}

uint8_t LowByte(long value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

VersionRecord ParseVersionText(std::string_view source)
{
    VersionRecord record;
    std::string text(source);
    const size_t first = text.find('.');
    if (first == std::string::npos)
        return record;
    text[first] = ' ';
    const size_t second = text.find('.', first + 1);
    if (second == std::string::npos) {
        const auto numbers = ReadNumbers(text, 2);
        if (numbers.size() > 0)
            record.major = LowByte(numbers[0]);
        if (numbers.size() > 1) {
            // "1.25" has become "1 25": 25 / 10 is the minor 2 and 25 % 10 the revision 5.
            record.minor = LowByte(numbers[1] / 10);
            record.revision = LowByte(numbers[1] % 10);
        }
        return record;
    }
    text[second] = ' ';
    record.stage = kNoStage;
    size_t letterAt = std::string::npos;
    // Only the first listed character is used. In "7.5.1B3" that is 'B', giving stage 2 and the
    // text "7 5 1 3", so the build is 3. In "1.0.5-8" the '-' gives stage 5 and must be blanked,
    // or the build would read as -8.
    for (size_t pos = second; pos < text.size() && letterAt == std::string::npos; ++pos)
        for (const auto& entry : kStageLetters)
            if (text[pos] == entry.letter) {
                letterAt = pos;
                record.stage = entry.stage;
                break;
            }
    if (letterAt != std::string::npos)
        text[letterAt] = ' ';
    else
        text += " 0";
    // Fewer than four numbers leave the later fields at their defaults; the limit of 4 keeps the
    // index inside `fields`.
    const auto numbers = ReadNumbers(text, 4);
    uint8_t* fields[] = {&record.major, &record.minor, &record.revision, &record.build};
    for (size_t i = 0; i < numbers.size(); ++i)
        *fields[i] = LowByte(numbers[i]);
    return record;
}

}  // namespace qor
