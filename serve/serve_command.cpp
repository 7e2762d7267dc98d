/*
 * Defines the `serve` command once for two programs: the tool, where it starts the service
 * program, and the service program, where it runs the service. What differs is the `run` function
 * given to DefineServeCommand. ServeArguments turns parsed options back into arguments that the
 * same definition reads, so the two must change together.
 */
#include "serve/serve_command.h"

#include <memory>
#include <utility>

#include "cli/data_location.h"
#include "serve/service_program.h"

namespace serve {
namespace {

struct ServeCommandOptions {
  ServiceOptions service;
  std::string data;
};

// Shared by the definition and ServeArguments, so an option's name cannot differ between writing
// and reading.
constexpr char kPort[] = "--port";
constexpr char kListen[] = "--listen";
constexpr char kMaxUpload[] = "--max-upload";
constexpr char kData[] = "--data";

}  // namespace

void DefineServeCommand(CLI::App& command, std::function<void(const ServiceOptions&)> run) {
  // The parser keeps references to these fields and fills them after this function has returned.
  // The callback's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<ServeCommandOptions>();
  command.description(
      "Serve a page for converting ledgers and a JSON conversion service on this machine");
  command.add_option(kPort, options->service.port, "TCP port; 0 takes a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  command
      .add_option(kListen, options->service.address,
                  "address to listen on; another than 127.0.0.1 makes the service reachable "
                  "from wherever that address is")
      ->capture_default_str();
  // With false, AsSizeValue counts 1024 for KB as well as KiB: "2GB" becomes 2147483648.
  // ServeArguments passes the plain number of bytes, which this reads back unchanged.
  command
      .add_option(kMaxUpload, options->service.max_upload,
                  "largest ledger taken, in bytes or with a unit (512MiB, 2GB)")
      ->capture_default_str()
      ->transform(CLI::AsSizeValue(false));
  command.add_option(kData, options->data,
                     "steering-data file; else MIRVA_STEUDAT, ./MIRVA.DAT, the bundled file");
  command.footer(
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
  command.callback([options, run = std::move(run)] {
    // Found here, from the tool's own place: the service program lives
    // elsewhere and gets the file by name.
    ServiceOptions service = options->service;
    // The path found replaces what was typed, and `run` gets a copy of the options, leaving the
    // parsed ones as they were.
    service.steering_file = cli::UseDataFile(options->data).path.string();
    run(service);
  });
}

std::vector<std::string> ServeArguments(const ServiceOptions& options) {
  std::vector<std::string> arguments;
  const auto give = [&arguments](const char* name, const std::string& value) {
    // Joined, so that a value beginning with '-' stays a value; an empty
    // one apart, since "--name=" would take the next argument instead.
    if (value.empty()) {
      arguments.insert(arguments.end(), {name, value});
    } else {
      arguments.push_back(std::string(name) + "=" + value);
    }
  };
  give(kPort, std::to_string(options.port));
  give(kListen, options.address);
  give(kMaxUpload, std::to_string(options.max_upload));
  // The file already found goes out under --data, so the service program gets it by name and does
  // not search again.
  give(kData, options.steering_file);
  return arguments;
}

void AddServeCommand(CLI::App& app) {
  DefineServeCommand(*app.add_subcommand("serve"), StartServiceProgram);
}

}  // namespace serve
