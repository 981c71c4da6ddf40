// The system's side of the pen's pointer: the virtual screen as the system measures it, and
// pointer actions sent as absolute mouse input over it.
#pragma once

#include "service/pointer.h"

namespace qor::service {

// GetSystemMetrics of the virtual screen.
ScreenArea VirtualScreen();

// One SendInput: the move to the pixel over the whole virtual screen, then the button changes.
void SendPointerAction(const PointerAction& action);

}  // namespace qor::service
