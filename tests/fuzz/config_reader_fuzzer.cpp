// The input is a set-up file, as tablet-sim --config reads it.
//
// A refusal names a line the text has; a set-up that is taken must build a tablet model on which
// each tablet opens a context and takes a reading in the middle of its area from each of its
// transducers, as tablet-sim builds and runs one.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <variant>

#include "diag/trace.h"
#include "service/model/config_reader.h"
#include "tests/fuzz/service_exchange.h"

namespace {

using qor::fuzz::Check;
using qor::service::PenSample;
using qor::service::model::Axis;
using qor::service::model::ModelConfig;
using qor::service::model::TabletConfig;

std::int32_t Middle(const Axis& axis) { return static_cast<std::int32_t>((std::int64_t{axis.min} + axis.max) / 2); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qor::SetDebugTraceOn(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = qor::service::model::ParseConfig(text);
    if (const auto* error = std::get_if<qor::service::model::ConfigError>(&parsed)) {
        Check(error->line <= static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
        Check(!error->Text().empty());
        return 0;
    }
    const ModelConfig& config = std::get<ModelConfig>(parsed);
    Check(!config.tablets.empty());

    qor::fuzz::ServiceExchange service(config);
    for (const TabletConfig& tablet : config.tablets) {
        Check(service.OpenContext(tablet.systemId) != 0);
        for (std::uint8_t slot = 0; slot < tablet.slots.size(); ++slot) {
            if (!tablet.slots[slot])
                continue;
            PenSample reading;
            reading.tablet = tablet.systemId;
            reading.slot = slot;
            reading.x = Middle(tablet.dimensions[0]);
            reading.y = Middle(tablet.dimensions[1]);
            reading.z = Middle(tablet.dimensions[2]);
            reading.pressure = static_cast<std::uint32_t>(std::max(tablet.normalPressure.max, 0));
            reading.buttons = 1;
            service.Pen(reading);
            reading.inProximity = false;
            service.Pen(reading);
        }
    }
    return 0;
}
