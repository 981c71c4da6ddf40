// The set-up tablet-sim simulates when it is given no configuration file: one tablet with a
// puck, a pen tip and an eraser.
#pragma once

#include <string_view>

namespace qor::service::model {

// In the configuration file format, so that the built-in set-up is read the same way as a file.
extern const std::string_view kDefaultConfig;

}  // namespace qor::service::model
