// The local HTTP service of `selvaran serve`: the page, the JSON
// conversion service and batch runs of uploaded ledgers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace serve {

struct ServiceOptions {
  std::string address = "127.0.0.1";
  int port = 8080;  // 0: a free port
  std::uint64_t max_upload = std::uint64_t{512} << 20;
  // The steering-data file every conversion loads.
  std::string steering_file;
};

class LocalService {
 public:
  explicit LocalService(ServiceOptions options);
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  // Binds the address; false, with error() saying why, when it cannot.
  bool Bind();
  int port() const;
  const std::string& error() const;
  // Answers requests until Stop; false when the service failed.
  bool Run();
  // From any thread; requests in progress are completed.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace serve
