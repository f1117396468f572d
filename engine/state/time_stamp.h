// RFC 3339 time stamps, as the save file's "saved_at" holds them.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/error.h"
#include "platform/sys/system.h"

namespace tolvane {

// "2006-01-02T15:04:05.123Z", "...+02:00": the fraction without trailing zeros, none when zero.
std::string formatRFC3339(const LocalTime& t);
Result<LocalTime> parseRFC3339(std::string_view s);

}  // namespace tolvane
