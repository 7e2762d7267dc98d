// A steering-data file in readable form: every record, rate entry and
// project entry, with what the reader takes from each field.
#pragma once

#include <ostream>
#include <string_view>

namespace steerfile {

void ShowSteeringFile(std::string_view file, std::ostream& out);

}  // namespace steerfile
