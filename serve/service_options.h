// What `selvaran serve` is asked to serve: the command takes these options
// apart, the service program gets them as arguments, the service runs on them.
#pragma once

#include <cstdint>
#include <string>

namespace serve {

struct ServiceOptions {
  std::string address = "127.0.0.1";
  int port = 8080;  // 0: a free port
  std::uint64_t max_upload = std::uint64_t{512} << 20;
  // The steering-data file every conversion loads.
  std::string steering_file;
};

}  // namespace serve
