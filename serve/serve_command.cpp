#include "serve/serve_command.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "cli/data_location.h"
#include "cli/exit_status.h"
#include "serve/local_service.h"

namespace serve {
namespace {

struct ServeCommandOptions {
  ServiceOptions service;
  std::string data;
};

std::string UrlOf(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

void RunServe(ServeCommandOptions options) {
  options.service.steering_file = cli::UseDataFile(options.data).path.string();
  // SIGINT and SIGTERM are taken by one thread, which stops the service;
  // every other thread, the service's own included, has them blocked.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  LocalService service(options.service);
  if (!service.Bind()) {
    std::cerr << "error: " << service.error() << '\n';
    cli::ExitWith(cli::kExitUsage);
  }
  std::thread stopper([&service, &stopping] {
    int signal_number = 0;
    sigwait(&stopping, &signal_number);
    service.Stop();
  });
  std::cout << "selvaran serve: open " << UrlOf(options.service.address, service.port())
            << " (Ctrl-C stops)" << std::endl;
  const bool served = service.Run();
  // Wakes the stopper when the service ended by itself.
  kill(getpid(), SIGTERM);
  stopper.join();
  if (!served) {
    std::cerr << "error: the service stopped: " << service.error() << '\n';
    cli::ExitWith(cli::kExitUsage);
  }
  std::cerr << "selvaran serve: stopped\n";
}

}  // namespace

void AddServeCommand(CLI::App& app) {
  auto options = std::make_shared<ServeCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "serve", "Serve a page for converting ledgers and a JSON conversion service on this machine");
  command->add_option("--port", options->service.port, "TCP port; 0 takes a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  command
      ->add_option("--listen", options->service.address,
                   "address to listen on; another than 127.0.0.1 makes the service reachable "
                   "from wherever that address is")
      ->capture_default_str();
  command
      ->add_option("--max-upload", options->service.max_upload,
                   "largest ledger taken, in bytes or with a unit (512MiB, 2GB)")
      ->capture_default_str()
      ->transform(CLI::AsSizeValue(false));
  command->add_option("--data", options->data,
                      "steering-data file; else MIRVA_STEUDAT, ./MIRVA.DAT, the bundled file");
  command->footer(
      "Prints the address to open and serves until SIGINT (Ctrl-C) or SIGTERM, then exits 0.\n\n"
      "GET / the page: choose a ledger, confirm the options found in it, convert, download.\n"
      "POST /api/convert: a JSON object {\"amount\", \"from\", \"to\", \"date\", \"rounding\", "
      "\"rate_from\", \"rate_to\", \"engine\"} or an array of them; 400 malformed, 422 a "
      "conversion failed.\n"
      "POST /api/batch?OPTION=VALUE...: a CSV ledger as the body, the options of selvaran batch "
      "without the files as query parameters; the converted ledger, the same bytes as selvaran "
      "batch gives; its summary at GET /api/batch/ID/summary with the ID of the X-Selvaran-Job "
      "header.\n\n"
      "Requests naming another host than localhost or an address (DNS rebinding) and requests "
      "from pages of other origins are refused (403); a ledger larger than --max-upload gets "
      "413. Ledgers are kept in unnamed temporary files in $TMPDIR, never in memory whole.\n\n"
      "Exit status: 0 success (SIGINT or SIGTERM is how it ends); 1 the work ran and some of it "
      "failed (never here); 2 the work could not be done or its result could not be delivered "
      "(usage error, no steering-data file found, an address that cannot be listened on).");
  command->callback([options] { RunServe(*options); });
}

}  // namespace serve
