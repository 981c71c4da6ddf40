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
//   pen WORDS                           one tablet reading (service/sim/sample_words.h); what
//                                       it does not name stays as the last reading taken left it
//   play FILE                           plays a stroke script (service/sim/stroke_script.h) at
//                                       the tablet's packet rate; "ok N" with the readings
//                                       played, once it has ended
//   wait-context MS                     "ok HANDLE PID" once a context is enabled (at once if
//                                       one is): its handle and its owner's process id; an
//                                       error when none is within MS milliseconds
//   mouse on|off                        whether the pen drives the system pointer
#pragma once

#include <string>
#include <string_view>

#include "service/pen_sample.h"
#include "service/tablet_service.h"

namespace qor::sim {

class CommandChannel {
public:
    struct Session {
        service::TabletService& service;
        service::PenSample pen;  // the last pen command's reading
    };

    explicit CommandChannel(service::TabletService& service) : m_session{service, {}} {}
    std::string Run(std::string_view line);

private:
    Session m_session;
};

}  // namespace qor::sim
