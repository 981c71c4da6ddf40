// tablet-sim: the development tablet service.
#include <cstdio>
#include <string>
#include <variant>

#include "service/sim/console_run.h"
#include "service/sim/service_host.h"
#include "service/sim/sim_options.h"

// A bad command line ends with code 2, after the error and the usage text, before any service is
// created. Otherwise the exit code is whatever the chosen way of running returns.
int main(int argc, char** argv)
{
    const auto parsed = qor::sim::ParseOptions(argc, argv);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "tablet-sim: %s\n%s\n", error->c_str(), qor::sim::kUsage);
        return 2;
    }
    const auto& options = std::get<qor::sim::SimOptions>(parsed);
    return options.asService ? qor::sim::RunUnderServiceManager(options) : qor::sim::RunOnConsole(options);
}
