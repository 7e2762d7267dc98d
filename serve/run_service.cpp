/*
 * Runs the service program from the parsed arguments to its exit status. RunService blocks the
 * stopping signals, binds, starts a thread that waits for a signal, and serves on the calling
 * thread until that thread calls Stop. The address is printed after binding, when a port chosen by
 * the system is known.
 */
#include "serve/run_service.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "cli/exit_status.h"
#include "cli/help_format.h"
#include "cli/run_command.h"
#include "serve/local_service.h"
#include "serve/serve_command.h"

namespace serve {
namespace {

std::string UrlOf(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

}  // namespace

void RunService(const ServiceOptions& options) {
  // SIGINT and SIGTERM are taken by one thread, which stops the service;
  // every other thread, the service's own included, has them blocked.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  // Threads inherit the mask of the thread that creates them, so this must come before any thread
  // is started.
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  // A client that closes its connection early then causes a write error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  LocalService service(options);
  if (!service.Bind()) {
    std::cerr << "error: " << service.error() << '\n';
    cli::ExitWith(cli::kExitUsage);
  }
  std::thread stopper([&service, &stopping] {
    int signal_number = 0;
    sigwait(&stopping, &signal_number);
    service.Stop();
  });
  std::cout << "selvaran serve: open " << UrlOf(options.address, service.port())
            << " (Ctrl-C stops)" << std::endl;
  const bool served = service.Run();
  // Wakes the stopper when the service ended by itself.
  kill(getpid(), SIGTERM);
  // The thread refers to `service` and `stopping` on this stack, so it must end before they do.
  stopper.join();
  if (!served) {
    std::cerr << "error: the service stopped: " << service.error() << '\n';
    cli::ExitWith(cli::kExitUsage);
  }
  std::cerr << "selvaran serve: stopped\n";
}

int ServiceMain(int argc, char** argv) {
  CLI::App command("", "selvaran serve");
  command.formatter(std::make_shared<cli::HelpFormatter>());
  DefineServeCommand(command, RunService);
  return cli::FinishOutput(cli::RunCommand(command, argc, argv));
}

}  // namespace serve
