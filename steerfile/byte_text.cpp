/*
 * Cuts a fixed-width field at its first NUL; without one, the whole field stays.
 */
#include "steerfile/byte_text.h"

namespace steerfile {

std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace steerfile
