#include "service/model/default_config.h"

namespace qor::service::model {

// A medium pen tablet: 2000 lines per centimetre, 8192 pressure levels, tilt in tenths of a
// degree. Packet data: everything but Z, tangent pressure and rotation.
const std::string_view kDefaultConfig = R"(
[tablet 0]
name = Orvela Qor Pen Tablet M
capabilities = 0x0C
packet rate = 200
packet data = 0x15FF
packet mode = 0x01C0
cursor data = 0x1400
x = 0 44704 centimeters 2000
y = 0 27940 centimeters 2000
pressure = 0 8191 none 0
azimuth = 0 3599 circle 3600
altitude = 0 900 circle 3600
pnp id = ORV0660
oem code = 0

[transducer 0.0]
name = Puck
type = 0x0006
physical id = 0x00A10001
packet data = 0x01FF
button bits = 3

[control 0.0.1]
name = Left
function = 1
[control 0.0.2]
name = Middle
function = 2
[control 0.0.3]
name = Right
function = 3

[transducer 0.1]
name = Pressure Pen
type = 0x0822
physical id = 0x00B20002
packet data = 0x15FF
button bits = 4
pressure button = 1

[control 0.1.1]
name = Tip
function = 1
lower threshold = 40
upper threshold = 80
[control 0.1.2]
name = Lower Side Switch
function = 3
[control 0.1.3]
name = Upper Side Switch
function = 2
[control 0.1.4]
name = Eraser
function = 1

[transducer 0.2]
name = Pressure Pen Eraser
type = 0x082A
physical id = 0x00B20002
packet data = 0x15FF
button bits = 1
pressure button = 1

[control 0.2.1]
name = Eraser
function = 1
lower threshold = 40
upper threshold = 80
)";

}  // namespace qor::service::model
