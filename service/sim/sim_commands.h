// tablet-sim's command channel: one line in, one line out ("ok ..." or "error ...").
//
//   notify PID HWND MSG WPARAM LPARAM   a window message for the client, as a settings archive
//   notify-raw PID HEX                  exactly these data bytes as the next notification
//   fault NAME [VALUE] [count=N] [param=ID]
//                                       no-answer, late MS, size N, status N, corrupt,
//                                       version A.B.C[.S.B], refuse-ready, incomplete-block
//   fault clear                         every fault off
//   close PID                           sets the client's closed event, drops its channel
//   clients                             "ok" and the connected client pids
//   get CHAIN                           "ok HEX": the model's answer to a Get of the chain
//   set CHAIN HEX                       "ok" once the model took a Set of the chain
//                                       (a refusal is "error status 0xNNNN")
#pragma once

#include <string>
#include <string_view>

#include "service/tablet_service.h"

namespace qor::sim {

std::string RunCommand(service::TabletService& service, std::string_view line);

}  // namespace qor::sim
