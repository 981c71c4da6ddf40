// Reads a set-up from its text form:
//
//   # a comment
//   [tablet 1]                 the tablet with system ID 1
//   name = Qor Pen Tablet
//   x = 0 44704 centimeters 1000     min max units resolution (an axis left out is missing)
//   [transducer 1.1]           slot 1 of tablet 1
//   name = Pen
//   [control 1.1.1]            control 1 of that transducer
//   name = Tip
//   [system]                   the service as a whole
//   screen = 0 0 1920 1080     x y width height: system contexts map there (else the system's screen)
//   mouse = off                the pen leaves the system pointer alone (on by default)
//
// The keys of each section are in kSystemKeys, kTabletKeys, kTransducerKeys and kControlKeys of the reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "service/model/model_config.h"

namespace qor::service::model {

struct ConfigError {
    std::size_t line = 0;  // 1-based; 0 when the error concerns the whole text
    std::string message;

    std::string Text() const;  // "line N: message"
};

std::variant<ModelConfig, ConfigError> ParseConfig(std::string_view text);
// The file's text through ParseConfig; a file that cannot be read is an error on line 0.
std::variant<ModelConfig, ConfigError> ReadConfigFile(const std::string& path);

}  // namespace qor::service::model
