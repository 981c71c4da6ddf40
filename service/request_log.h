// Every request the service was sent, in arrival order over all channels, so that a test can
// assert what went over the wire. Optionally also written as one line per request. A service
// that runs for long keeps only the newest records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "service/request.h"

namespace qor::service {

struct RequestRecord {
    Request request;       // for a refused image only the client is known
    // The request image's header and blob descriptors as the client wrote them, so that a test
    // can check the fields a Request does not keep (flag word, a data block of size 0).
    std::vector<std::uint8_t> header;
    std::uint16_t status = 0;  // the status the answer carried
    bool refused = false;  // the area held no sound request image
};

// "pid=1234 cmd=Set keys=2/0/1,165/0/0 data=2A status=0x0000" (keys as identifier/mode/value,
// data in upper-case hexadecimal); text keys as 29/6/"pen";
// a refused image as "pid=1234 refused status=0xffff".
std::string FormatRecord(const RequestRecord& record);

class RequestLog {
public:
    static constexpr std::size_t kKeptRecords = 100000;

    void Add(RequestRecord record);
    std::vector<RequestRecord> Records() const;
    void Clear();
    // Receives each record's line as it is added, under the log's lock (lines never interleave).
    void SetLineSink(std::function<void(const std::string&)> sink);

private:
    mutable std::mutex m_lock;
    std::deque<RequestRecord> m_records;
    std::function<void(const std::string&)> m_sink;
};

}  // namespace qor::service
