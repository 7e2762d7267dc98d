// The local HTTP service of `selvaran serve`: the page, the JSON
// conversion service and batch runs of uploaded ledgers.
#pragma once

#include <memory>
#include <string>

#include "serve/service_options.h"

namespace serve {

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
