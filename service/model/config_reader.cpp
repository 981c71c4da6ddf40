#include "service/model/config_reader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace qor::service::model {
namespace {

// Names are answered in 255-byte buffers with their terminator.
constexpr std::size_t kNameLimit = 254;
// One more than this is 31, the largest number that five bits hold; see the check in Tablet.
constexpr std::int64_t kLastSystemId = 30;

// The carriage return is in the set because ParseConfig splits at line feeds alone, so a line with
// a Windows ending still carries one. The result is a view into the caller's text, not a copy.
std::string_view Trim(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos)
        return {};
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// Runs of blanks count as one separator and blank text gives an empty list. The words are views,
// so they last only as long as the text behind them.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    while (!(text = Trim(text)).empty()) {
        // The last word has no blank after it; the search then answers npos, which the minimum
        // turns into the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

// Decimal, or hexadecimal after "0x"; a leading minus only where `min` allows it.
std::optional<std::int64_t> Number(std::string_view text, std::int64_t min, std::int64_t max)
{
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    // The sign is taken off before the prefix is looked for, so "-0x10" reads as -16.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end check refuses trailing characters, as in "12ab", and a bare "0x" fails because
    // nothing is left. A second minus or a plus fails too, since from_chars takes no sign for an
    // unsigned type. The cap of 2^40 lies far above the 32-bit ranges and keeps the conversion to
    // a signed value and its negation from overflowing.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > (1ull << 40))
        return std::nullopt;
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (signedValue < min || signedValue > max)
        return std::nullopt;
    return signedValue;
}

using Error = std::optional<std::string>;

// The range comes from the type of the field, so the cast loses nothing: a 16-bit field takes
// 65535 and refuses 65536. The message starts with a verb because SetKey puts the key's name in
// front of it.
template <class T>
Error Unsigned(std::string_view text, T& field)
{
    const auto value = Number(text, 0, std::numeric_limits<T>::max());
    if (!value)
        return "needs a number from 0 to " + std::to_string(std::numeric_limits<T>::max());
    field = static_cast<T>(*value);
    return std::nullopt;
}

// An empty name is accepted. The text is copied into the field, so the configuration does not
// depend on the input staying alive.
Error Name(std::string_view text, std::string& field)
{
    if (text.size() > kNameLimit)
        return "is longer than " + std::to_string(kNameLimit) + " characters";
    field = std::string(text);
    return std::nullopt;
}

Error OnOff(std::string_view text, bool& field)
{
    if (text != "on" && text != "off")
        return std::string("needs on or off");
    field = text == "on";
    return std::nullopt;
}

struct UnitName {
    std::string_view name;
    std::uint32_t units;
};
constexpr UnitName kUnitNames[] = {{"none", 0}, {"inches", 1}, {"centimeters", 2}, {"circle", 3}};

// A known name wins, compared exactly and with case; anything else has to be a number from 0 to
// 254, which allows units that have no name in the table.
std::optional<std::uint32_t> Units(std::string_view text)
{
    for (const UnitName& unit : kUnitNames) {
        if (unit.name == text)
            return unit.units;
    }
    const auto value = Number(text, 0, 254);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

// A non-negative decimal with an optional fraction, as 16.16 fixed point.
std::optional<std::uint32_t> Resolution(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "nan" and "inf" as numbers. Every comparison with NaN is false, so the
    // negated test refuses it where a plain `value < 0` would let it through, and the upper bound
    // refuses infinity. That bound also keeps the whole part within 16 bits.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !(value >= 0) || value >= 65536)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::lround(value * 65536.0));
}

// Reads "-900 900 circle 10" as min -900, max 900, units 3 and resolution 655360, which is 10 *
// 65536. The axis is written only after all four parts have passed, so a refused line leaves it
// unchanged.
Error AxisValue(std::string_view text, Axis& axis)
{
    const std::vector<std::string_view> words = Words(text);
    constexpr std::int64_t kMin = INT32_MIN;
    constexpr std::int64_t kMax = INT32_MAX;
    // With any other number of words all four values stay empty, so no word is read past the end
    // of the list and the one message below covers both a wrong count and a bad part.
    const auto min = words.size() == 4 ? Number(words[0], kMin, kMax) : std::nullopt;
    const auto max = words.size() == 4 ? Number(words[1], kMin, kMax) : std::nullopt;
    const auto units = words.size() == 4 ? Units(words[2]) : std::nullopt;
    const auto resolution = words.size() == 4 ? Resolution(words[3]) : std::nullopt;
    if (!min || !max || !units || !resolution)
        return std::string("needs: min max units resolution (units none, inches, centimeters, circle or 0 to 254)");
    // Equal ends are accepted.
    if (*min > *max)
        return std::string("has its min above its max");
    axis = {static_cast<std::int32_t>(*min), static_cast<std::int32_t>(*max), *units, *resolution};
    return std::nullopt;
}

// x y width height, in pixels; a screen has at least one of each.
Error ScreenValue(std::string_view text, std::optional<ScreenArea>& screen)
{
    const std::vector<std::string_view> words = Words(text);
    std::optional<std::int64_t> numbers[4];
    for (std::size_t i = 0; i < 4 && words.size() == 4; ++i)
        numbers[i] = Number(words[i], i < 2 ? INT16_MIN : 1, INT16_MAX);
    if (!numbers[0] || !numbers[1] || !numbers[2] || !numbers[3])
        return std::string("needs: x y width height (pixels; width and height from 1 to 32767)");
    screen = ScreenArea{static_cast<std::int32_t>(*numbers[0]), static_cast<std::int32_t>(*numbers[1]),
                        static_cast<std::int32_t>(*numbers[2]), static_cast<std::int32_t>(*numbers[3])};
    return std::nullopt;
}

// One accepted key and the function that checks and stores its value. The lambdas in the tables
// capture nothing, so they convert to this plain function pointer and the tables can be constexpr.
template <class Section>
struct KeyRule {
    std::string_view key;
    Error (*set)(Section&, std::string_view);
};

// A new key needs only a row here. Keys may contain blanks because a line is split at its equals
// sign, but they must match exactly: "Packet rate" or a doubled blank inside is an unknown key.
constexpr KeyRule<TabletConfig> kTabletKeys[] = {
    {"name", [](TabletConfig& t, std::string_view v) { return Name(v, t.name); }},
    {"capabilities", [](TabletConfig& t, std::string_view v) { return Unsigned(v, t.capabilities); }},
    {"packet rate", [](TabletConfig& t, std::string_view v) { return Unsigned(v, t.packetRate); }},
    {"packet data", [](TabletConfig& t, std::string_view v) { return Unsigned(v, t.packetData); }},
    {"packet mode", [](TabletConfig& t, std::string_view v) { return Unsigned(v, t.packetMode); }},
    {"cursor data", [](TabletConfig& t, std::string_view v) { return Unsigned(v, t.cursorData); }},
    {"x", [](TabletConfig& t, std::string_view v) { return AxisValue(v, t.dimensions[0]); }},
    {"y", [](TabletConfig& t, std::string_view v) { return AxisValue(v, t.dimensions[1]); }},
    {"z", [](TabletConfig& t, std::string_view v) { return AxisValue(v, t.dimensions[2]); }},
    {"pressure", [](TabletConfig& t, std::string_view v) { return AxisValue(v, t.normalPressure); }},
    {"tangent pressure", [](TabletConfig& t, std::string_view v) { return AxisValue(v, t.tangentPressure); }},
    {"azimuth", [](TabletConfig& t, std::string_view v) { return AxisValue(v, t.orientation[0]); }},
    {"altitude", [](TabletConfig& t, std::string_view v) { return AxisValue(v, t.orientation[1]); }},
    {"twist", [](TabletConfig& t, std::string_view v) { return AxisValue(v, t.orientation[2]); }},
    {"pnp id", [](TabletConfig& t, std::string_view v) { return Name(v, t.pnpId); }},
    {"oem code", [](TabletConfig& t, std::string_view v) { return Unsigned(v, t.oemCode); }},
    {"status", [](TabletConfig& t, std::string_view v) { return OnOff(v, t.on); }},
};

constexpr KeyRule<TransducerConfig> kTransducerKeys[] = {
    {"name", [](TransducerConfig& t, std::string_view v) { return Name(v, t.name); }},
    {"type", [](TransducerConfig& t, std::string_view v) { return Unsigned(v, t.cursorType); }},
    {"physical id", [](TransducerConfig& t, std::string_view v) { return Unsigned(v, t.physicalId); }},
    {"packet data", [](TransducerConfig& t, std::string_view v) { return Unsigned(v, t.packetData); }},
    {"button bits", [](TransducerConfig& t, std::string_view v) { return Unsigned(v, t.buttonBits); }},
    {"pressure button", [](TransducerConfig& t, std::string_view v) { return Unsigned(v, t.normalPressureButton); }},
    {"tangent pressure button",
     [](TransducerConfig& t, std::string_view v) { return Unsigned(v, t.tangentPressureButton); }},
};

constexpr KeyRule<ControlConfig> kControlKeys[] = {
    {"name", [](ControlConfig& c, std::string_view v) { return Name(v, c.name); }},
    {"function", [](ControlConfig& c, std::string_view v) { return Unsigned(v, c.function); }},
    {"lower threshold", [](ControlConfig& c, std::string_view v) { return Unsigned(v, c.lowerThreshold); }},
    {"upper threshold", [](ControlConfig& c, std::string_view v) { return Unsigned(v, c.upperThreshold); }},
};

constexpr KeyRule<ModelConfig> kSystemKeys[] = {
    {"screen", [](ModelConfig& m, std::string_view v) { return ScreenValue(v, m.screen); }},
    {"mouse", [](ModelConfig& m, std::string_view v) { return OnOff(v, m.mouse); }},
};

// Looks the key up and lets its rule do the work. A key given twice in a section is no error: the
// later value replaces the earlier one.
template <class Section, std::size_t N>
Error SetKey(const KeyRule<Section> (&rules)[N], Section& section, std::string_view key, std::string_view value)
{
    for (const KeyRule<Section>& rule : rules) {
        if (rule.key == key) {
            Error error = rule.set(section, value);
            // Joins key and complaint into one sentence, such as "status needs on or off".
            return error ? std::optional<std::string>(std::string(key) + " " + *error) : std::nullopt;
        }
    }
    return "unknown key \"" + std::string(key) + "\"";
}

// The dotted numbers of a section title ("1.1" of [transducer 1.1]), exactly `parts` of them.
std::optional<std::vector<std::int64_t>> Path(std::string_view text, std::size_t parts)
{
    std::vector<std::int64_t> numbers;
    // "1.2.3" gives 1, 2 and 3. An empty piece is not a number, so "", "1." and ".1" are all
    // refused, and so is a negative piece, which lets callers check only the upper limit.
    for (;;) {
        const std::size_t dot = std::min(text.find('.'), text.size());
        const auto number = Number(text.substr(0, dot), 0, UINT16_MAX);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
        if (dot == text.size())
            break;
        text.remove_prefix(dot + 1);
    }
    if (numbers.size() != parts)
        return std::nullopt;
    return numbers;
}

class Reader {
public:
    Error Line(std::string_view line)
    {
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            return std::nullopt;
        if (line.front() == '[')
            return Section(line);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::string("expected [section] or key = value");
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (m_control != nullptr)
            return SetKey(kControlKeys, *m_control, key, value);
        if (m_transducer != nullptr)
            return SetKey(kTransducerKeys, *m_transducer, key, value);
        if (m_tablet != nullptr)
            return SetKey(kTabletKeys, *m_tablet, key, value);
        if (m_inSystem)
            return SetKey(kSystemKeys, m_config, key, value);
        return std::string("a key before the first section");
    }

    // Moves the configuration out, so it is to be called once, after the last line.
    ModelConfig Take() { return std::move(m_config); }

private:
    Error Section(std::string_view line)
    {
        if (line.back() != ']')
            return std::string("a section title needs its closing ]");
        const std::vector<std::string_view> words = Words(line.substr(1, line.size() - 2));
        const std::string_view kind = words.empty() ? std::string_view{} : words[0];
        const std::string_view where = words.size() == 2 ? words[1] : std::string_view{};
        m_tablet = nullptr;
        m_transducer = nullptr;
        m_control = nullptr;
        m_inSystem = kind == "system" && words.size() == 1;
        if (m_inSystem)
            return std::nullopt;
        if (kind == "tablet")
            return Tablet(Path(where, 1));
        if (kind == "transducer")
            return Transducer(Path(where, 2));
        if (kind == "control")
            return Control(Path(where, 3));
        return std::string(
            "unknown section; expected [system], [tablet ID], [transducer ID.SLOT] or [control ID.SLOT.N]");
    }

    Error Tablet(const std::optional<std::vector<std::int64_t>>& path)
    {
        // A context handle holds the system ID + 1 in five bits.
        if (!path || (*path)[0] > kLastSystemId)
            return "[tablet ID] needs a system ID from 0 to " + std::to_string(kLastSystemId);
        if (FindTablet((*path)[0]) != nullptr)
            return "tablet " + std::to_string((*path)[0]) + " is described twice";
        m_tablet = &m_config.tablets.emplace_back();
        m_tablet->systemId = static_cast<std::uint16_t>((*path)[0]);
        // A default that a "name" key in the section replaces.
        m_tablet->name = "Tablet " + std::to_string(m_tablet->systemId);
        return std::nullopt;
    }

    // Fills one of the tablet's fixed slots. Slots may be described in any order and left empty,
    // but not described twice.
    Error Transducer(const std::optional<std::vector<std::int64_t>>& path)
    {
        if (!path || (*path)[1] >= static_cast<std::int64_t>(kSlotsPerTablet))
            return std::string("[transducer ID.SLOT] needs a tablet's system ID and a slot from 0 to 5");
        // The ID needs no range check of its own: one that is too large matches no tablet and gets
        // the message below.
        TabletConfig* tablet = FindTablet((*path)[0]);
        if (tablet == nullptr)
            return "transducer of tablet " + std::to_string((*path)[0]) + ", which has no [tablet] section before it";
        std::optional<TransducerConfig>& slot = tablet->slots[static_cast<std::size_t>((*path)[1])];
        if (slot)
            return "slot " + std::to_string((*path)[1]) + " of tablet " + std::to_string((*path)[0]) +
                   " is described twice";
        m_tablet = tablet;
        m_transducer = &slot.emplace();
        return std::nullopt;
    }

    Error Control(const std::optional<std::vector<std::int64_t>>& path)
    {
        if (!path || (*path)[1] >= static_cast<std::int64_t>(kSlotsPerTablet))
            return std::string("[control ID.SLOT.N] needs a tablet's system ID, a slot from 0 to 5 and a number");
        TabletConfig* tablet = FindTablet((*path)[0]);
        // A missing tablet and an empty slot end in the same message. The null test has to come
        // first in the condition below, since the slot is dereferenced right after it.
        std::optional<TransducerConfig>* slot =
            tablet != nullptr ? &tablet->slots[static_cast<std::size_t>((*path)[1])] : nullptr;
        if (slot == nullptr || !*slot)
            return std::string("control of a transducer that has no [transducer] section before it");
        std::vector<ControlConfig>& controls = (*slot)->controls;
        // Controls are numbered from 1 without gaps, so the number must be one more than those
        // already there. After two controls only 3 is accepted; a repeated 2 and a skipped 4 both
        // fail here.
        if ((*path)[2] != static_cast<std::int64_t>(controls.size()) + 1)
            return "control " + std::to_string((*path)[2]) + " out of order; the next one is " +
                   std::to_string(controls.size() + 1);
        m_tablet = tablet;
        m_transducer = &**slot;
        // Growing the vector may move the earlier controls, which is harmless because m_control is
        // set afresh from the new element. The size below already counts it, so the first one is
        // named "Button 1".
        m_control = &controls.emplace_back();
        m_control->name = "Button " + std::to_string(controls.size());
        return std::nullopt;
    }

    TabletConfig* FindTablet(std::int64_t systemId)
    {
        for (TabletConfig& tablet : m_config.tablets) {
            if (tablet.systemId == systemId)
                return &tablet;
        }
        return nullptr;
    }

    ModelConfig m_config;
    TabletConfig* m_tablet = nullptr;
    TransducerConfig* m_transducer = nullptr;
    ControlConfig* m_control = nullptr;
    bool m_inSystem = false;
};

}  // namespace

std::string ConfigError::Text() const
{
    return line == 0 ? message : "line " + std::to_string(line) + ": " + message;
}

std::variant<ModelConfig, ConfigError> ParseConfig(std::string_view text)
{
    Reader reader;
    std::size_t number = 0;
    // The second condition lets empty text through one round, as a single blank line; the check
    // for tablets after the loop then refuses it.
    while (!text.empty() || number == 0) {
        ++number;
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (Error error = reader.Line(text.substr(0, end)))
            return ConfigError{number, std::move(*error)};
        // Skips the line feed as well. The last line may lack one, and the minimum then keeps the
        // step from running past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    ModelConfig config = reader.Take();
    if (config.tablets.empty())
        return ConfigError{0, "no [tablet] section: a set-up needs at least one tablet"};
    return config;
}

// An empty file is not reported as unreadable: it gives empty text, and ParseConfig answers that
// there is no tablet section.
std::variant<ModelConfig, ConfigError> ReadConfigFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return ConfigError{0, "cannot read " + path};
    std::ostringstream text;
    text << file.rdbuf();
    return ParseConfig(text.str());
}

}  // namespace qor::service::model
