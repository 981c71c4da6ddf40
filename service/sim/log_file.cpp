/*
 * Connects the request log to a file through a line sink that shares ownership of the open file.
 */
#include "service/sim/log_file.h"

#include <cstdio>
#include <memory>

namespace qor::sim {

bool WriteLogLinesTo(const std::string& path, service::RequestLog& log)
{
    // A shared_ptr runs its custom deleter even for a null pointer, hence the check. Binary mode
    // keeps line ends as single line feeds.
    std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "wb"), [](std::FILE* open) {
        if (open != nullptr)
            std::fclose(open);
    });
    if (!file)
        return false;
    log.SetLineSink([file](const std::string& line) {
        std::fputs(line.c_str(), file.get());
        std::fputc('\n', file.get());
        std::fflush(file.get());
    });
    return true;
}

}  // namespace qor::sim
