// Shows one localised message box with the trace switched on, then ends. The tests copy it into
// directories laid out the ways a localisation library may lie beside an application.
// Usage: l10n_box_client <title id> <text id>
#include <cstdlib>

#include "diag/trace.h"
#include "link/localised_message_box.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    qor::SetDebugTraceOn(true);
    ShowLocalisedMessageBox(static_cast<UINT>(std::strtoul(argv[1], nullptr, 0)),
                            static_cast<UINT>(std::strtoul(argv[2], nullptr, 0)));
    return 0;
}
