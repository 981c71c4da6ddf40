// What the computed answers share: the refusals, the read commands, the key value of the
// parameter key, and a read of one number.
#pragma once

#include "service/model/value_bytes.h"
#include "service/request.h"
#include "service/service_status.h"

namespace qor::service::model {

inline const Answer kNoSuchObject{kStatusUnknownParameter, {}, {}};
inline const Answer kNotThisCommand{kStatusUnsupportedCommand, {}, {}};
inline const Answer kServiceFull{kStatusServiceError, {}, {}};

inline bool IsRead(ECommand command) { return command == ECommand::Get || command == ECommand::Query; }
// The parameter key's value: what a keyed parameter is asked about.
inline std::uint32_t KeyValue(const Request& request) { return request.chain.back().value; }

template <class T>
Answer Read(const Request& request, T value)
{
    return IsRead(request.command) ? Answer{kStatusSuccess, Le(value), {}} : kNotThisCommand;
}

}  // namespace qor::service::model
