#include "service/sim/sim_options.h"

#include <string_view>

#include "link/packet_image.h"
#include "service/model/config_reader.h"
#include "service/model/tablet_model.h"
#include "service/sim/arguments.h"

namespace qor::sim {

std::variant<SimOptions, std::string> ParseOptions(int argc, char** argv)
{
    SimOptions options;
    options.service.drivePointer = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const auto needsValue = [&]() -> bool {
            ++i;
            return value != nullptr;
        };
        if (option == "--own-handles") {
            options.service.ownHandles = true;
        } else if (option == "--service") {
            options.asService = true;
        } else if (option == "--log") {
            if (!needsValue())
                return std::string("--log needs a file name");
            options.logFile = value;
        } else if (option == "--config") {
            if (!needsValue())
                return std::string("--config needs a file name");
            auto config = service::model::ReadConfigFile(value);
            if (const auto* error = std::get_if<service::model::ConfigError>(&config))
                return std::string(value) + ": " + error->Text();
            options.config = std::move(std::get<service::model::ModelConfig>(config));
        } else if (option == "--version") {
            const auto version = needsValue() ? ParseVersion(value, options.service.version) : std::nullopt;
            if (!version)
                return std::string("--version needs A.B.C or A.B.C.S.B, each 0 to 255");
            options.service.version = *version;
        } else if (option == "--data-size") {
            const auto size = needsValue() ? ParseNumber(value) : std::nullopt;
            if (!size || *size < qor::image::kHeaderSize)
                return "--data-size needs a number of bytes, at least " + std::to_string(qor::image::kHeaderSize);
            options.service.dataSize = *size;
        } else {
            return "unknown option " + std::string(option);
        }
    }
    return options;
}

std::unique_ptr<service::ServiceModel> MakeModel(const SimOptions& options)
{
    // Without a configuration this is the same default model that TabletService makes when it is
    // given none.
    return options.config ? std::make_unique<service::model::TabletModel>(*options.config)
                          : service::model::MakeDefaultModel();
}

}  // namespace qor::sim
