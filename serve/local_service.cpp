/*
 * Sets up the HTTP server, its routes and the checks that come before them, and hands the work
 * itself to the conversion, detection and batch functions. A request passes the host and origin
 * check, then its route, which reads the body under a limit and sets the reply; refusals are JSON
 * made by ReplyError. Batch runs are kept in a job store shared by the handlers, so that one
 * request can ask about a run another has started. The constructor registers the routes, Bind must
 * then succeed before Run, and Stop ends Run.
 */
#include "serve/local_service.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <variant>

#include "serve/batch_jobs.h"
#include "serve/batch_query.h"
#include "serve/code_table.h"
#include "serve/convert_api.h"
#include "serve/ledger_sniff.h"
#include "serve/local_guard.h"
#include "serve/page.h"

namespace serve {
namespace {

constexpr char kJson[] = "application/json";
// No charset: a ledger keeps the encoding it came in.
constexpr char kCsv[] = "text/csv";
// The client chooses the run's id and sends it in this header, so it can ask for the run's
// progress while its own POST is still open. The reply repeats it.
constexpr char kJobHeader[] = "X-Selvaran-Job";
// A JSON request (an array of conversions) or a detection sample is held
// in memory, so it has a limit of its own, well below a ledger's.
constexpr std::size_t kMaxJsonBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxSampleBytes = std::size_t{1} << 20;
constexpr std::size_t kDownloadPiece = std::size_t{1} << 16;

// The page may be framed by nothing and fetch nothing but this service.
const httplib::Headers kSecurityHeaders = {
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
     "connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
     "frame-ancestors 'none'"}};

// Keeps an absent header apart from an empty one, which get_header_value alone would not:
// RefusalOf skips its check for an absent Origin but compares an empty one, and refuses it.
std::optional<std::string> HeaderOf(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  return request.get_header_value(name);
}

void ReplyError(httplib::Response& response, int status, std::string_view message) {
  response.status = status;
  response.set_content(ErrorBody(message), kJson);
}

// Reads the body into `sink` piece by piece, at most `limit` bytes;
// false, with the reply set, when it is longer or cannot be stored.
template <typename Sink>
bool ReadBody(const httplib::ContentReader& reader, httplib::Response& response,
              std::uint64_t limit, Sink&& sink) {
  std::uint64_t received = 0;
  bool too_long = false, stored = true;
  // The reader hands over the body in pieces and stops when the callback returns false. The length
  // is added before the check, so the piece that crosses the limit never reaches the sink, though
  // earlier pieces already have.
  const bool read = reader([&](const char* data, std::size_t length) {
    received += length;
    if (received > limit) {
      too_long = true;
      return false;
    }
    stored = sink(data, length);
    return stored;
  });
  // A callback that stopped the reading makes `read` false too, so the two causes known here are
  // tested before the general failures below; otherwise both would be answered as an unreadable
  // body.
  if (too_long) {
    ReplyError(response, 413,
               "the request is larger than this service takes (" + std::to_string(limit) +
                   " bytes; selvaran serve --max-upload sets it for ledgers)");
    return false;
  }
  if (!stored) {
    ReplyError(response, 500, "cannot store the request in a temporary file");
    return false;
  }
  // Here the library itself stopped at the payload limit set in Routes, before the count above
  // passed `limit`. The reply gets the same text as in the first case.
  if (!read && response.status == 413) {
    ReplyError(response, 413,
               "the request is larger than this service takes (" + std::to_string(limit) +
                   " bytes; selvaran serve --max-upload sets it for ledgers)");
    return false;
  }
  if (!read) {
    ReplyError(response, 400, "the request's body could not be read");
    return false;
  }
  return true;
}

bool ReadBodyToString(const httplib::ContentReader& reader, httplib::Response& response,
                      std::size_t limit, std::string& body) {
  return ReadBody(reader, response, limit, [&body](const char* data, std::size_t length) {
    body.append(data, length);
    return true;
  });
}

// Streams an unnamed file to the client from its start.
void ReplyWithFile(httplib::Response& response, const std::shared_ptr<UnnamedFile>& file,
                   const char* content_type) {
  struct stat status;
  if (fstat(file->descriptor(), &status) != 0) {
    ReplyError(response, 500, std::string("cannot read a temporary file: ") + std::strerror(errno));
    return;
  }
  // The provider runs after the handler has returned. Its copy of the shared pointer keeps the
  // file open until the transfer ends, even if the job is dropped meanwhile.
  response.set_content_provider(
      static_cast<std::size_t>(status.st_size), content_type,
      [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        char piece[kDownloadPiece];
        // pread takes its own offset and leaves the file's position alone, so several downloads of
        // one result do not disturb each other. A call sends at most 65536 bytes and the library
        // calls again for the rest: 150000 bytes leave as 65536, 65536 and 18928.
        const ssize_t got = pread(file->descriptor(), piece, std::min(length, sizeof piece),
                                  static_cast<off_t>(offset));
        // The length was announced from fstat, so an early end of the file is as much a failure as
        // a read error; false breaks off the transfer.
        if (got <= 0) return false;
        return sink.write(piece, static_cast<std::size_t>(got));
      });
}

}  // namespace

// Everything the handlers share. They capture its address, so it must stay in place while the
// server runs; LocalService holds it through a pointer.
struct LocalService::State {
  ServiceOptions options;
  httplib::Server server;
  BatchJobs jobs;
  int port = 0;
  std::string error;

  void Routes();
  void HandleBatch(const httplib::Request& request, httplib::Response& response,
                   const httplib::ContentReader& reader);
  void HandleJobGet(const httplib::Request& request, httplib::Response& response);
};

void LocalService::State::Routes() {
  server.set_default_headers(kSecurityHeaders);
  // The library's default adds SO_REUSEPORT, with which a second process
  // could listen on the same port and take some of our connections.
  // Headers and body leave in separate writes; without this the second
  // waits for the client's delayed acknowledgement of the first.
  server.set_tcp_nodelay(true);
  server.set_socket_options([](socket_t socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  // One limit for every route, sized for ledgers. The JSON and detection routes pass ReadBody
  // smaller ones of their own, 16 MiB and 1 MiB.
  server.set_payload_max_length(static_cast<std::size_t>(options.max_upload));
  // Runs before any route is chosen, so a new route is covered without a check of its own. `port`
  // is read through `this` at each request because Bind sets it after the routes are registered.
  server.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        const std::optional<std::string> refusal =
            RefusalOf(HeaderOf(request, "Host"), HeaderOf(request, "Origin"),
                      HeaderOf(request, "Sec-Fetch-Site"), port);
        if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
        ReplyError(response, 403, *refusal);
        return httplib::Server::HandlerResponse::Handled;
      });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
        std::string what = "the service failed";
        try {
          // Rethrowing is how the text of an exception_ptr is reached. Something thrown that is no
          // std::exception leaves the general message as it is.
          std::rethrow_exception(failure);
        } catch (const std::exception& error) {
          what += std::string(": ") + error.what();
        } catch (...) {
        }
        ReplyError(response, 500, what);
      });
  server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
    // The library calls this for error statuses, including those a handler set itself; a body
    // already there is the more exact message and stays.
    if (!response.body.empty()) return;
    if (response.status == 404) {
      ReplyError(response, 404, "no such page or service: " + request.path);
    } else if (response.status == 413) {
      ReplyError(response, 413, "the request is larger than this service takes");
    }
  });

  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(PageHtml()), "text/html; charset=utf-8");
  });
  server.Get("/api/codes", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(CodeTableJson(), kJson);
  });
  server.Post("/api/convert", [this](const httplib::Request&, httplib::Response& response,
                                     const httplib::ContentReader& reader) {
    std::string body;
    if (!ReadBodyToString(reader, response, kMaxJsonBytes, body)) return;
    const ApiReply reply =
        ConvertRequest(body, SteeringSource{options.steering_file.c_str(), SystemTime});
    response.status = reply.status;
    response.set_content(reply.body, kJson);
  });
  server.Post("/api/detect", [](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
    std::string body;
    if (!ReadBodyToString(reader, response, kMaxSampleBytes, body)) return;
    // tail=N: the last N bytes of the body are the end of the file.
    std::size_t tail = 0;
    if (request.has_param("tail")) {
      // Text that is no number counts as 0. The cap at the body's size keeps the subtraction below
      // from wrapping: with a body of 1000 bytes, tail=200 gives a head of 800 and a tail of 200,
      // and tail=5000 is taken as 1000.
      tail = std::min<std::size_t>(
          std::strtoull(request.get_param_value("tail").c_str(), nullptr, 10), body.size());
    }
    DetectChoices choices;
    if (request.has_param("delimiter")) {
      const std::string delimiter = request.get_param_value("delimiter");
      if (delimiter.size() != 1 || !batch::IsUsableDelimiter(delimiter[0])) {
        return ReplyError(response, 400, "delimiter is one character: ; , | or a tab");
      }
      choices.delimiter = delimiter[0];
    }
    if (request.has_param("encoding")) {
      const std::string encoding = request.get_param_value("encoding");
      if (!IsKnownEncoding(encoding)) {
        return ReplyError(response, 400, "encoding \"" + encoding + "\" is none iconv knows");
      }
      choices.encoding = encoding;
    }
    const std::string_view all(body);
    response.set_content(
        DetectLedger(all.substr(0, all.size() - tail), all.substr(all.size() - tail), choices),
        kJson);
  });
  server.Post("/api/batch", [this](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& reader) {
    HandleBatch(request, response, reader);
  });
  // An id of another form or another last word matches no route and ends in the error handler's
  // 404, so HandleJobGet can rely on both captures.
  server.Get(R"(/api/batch/([0-9a-f]{32})/(output|errors|summary|progress))",
             [this](const httplib::Request& request, httplib::Response& response) {
               HandleJobGet(request, response);
             });
}

void LocalService::State::HandleBatch(const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
  QueryParameters parameters(request.params.begin(), request.params.end());
  std::variant<batch::BatchOptions, std::string> run = BatchOptionsOf(parameters);
  // The options are checked before a job is started and before the body is read, so a mistyped
  // option leaves no run behind.
  if (auto* refused = std::get_if<std::string>(&run)) return ReplyError(response, 400, *refused);
  // The steering file is the service's own, whatever the query said.
  std::get<batch::BatchOptions>(run).steering_file = options.steering_file;

  const std::string id = request.get_header_value(kJobHeader);
  // The job is in the store from here on, before the first byte of the ledger is read, so a
  // progress request finds it during the upload.
  const std::shared_ptr<BatchJob> job = jobs.Start(id);
  if (!job) {
    return ReplyError(response, 400,
                      std::string(kJobHeader) +
                          " is not 32 hexadecimal digits in lower case, or "
                          "names a run that exists");
  }
  if (request.has_header("Content-Length")) {
    job->expected = std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10);
  }
  UnnamedFile input;
  if (input.file() == nullptr) {
    // The message goes in before the state: HandleJobGet, perhaps on another thread, reads
    // `failure` as soon as it sees kFailed.
    job->failure = input.error();
    job->state = BatchJob::kFailed;
    return ReplyError(response, 500, input.error());
  }
  // The ledger goes to the temporary file piece by piece, and `received` grows with it. ReadBody
  // has set the reply when it returns false, so only the job remains to be marked.
  const bool received =
      ReadBody(reader, response, options.max_upload, [&](const char* data, std::size_t length) {
        job->received += length;
        return std::fwrite(data, 1, length, input.file()) == length;
      });
  if (!received) {
    job->failure = "the ledger was not received whole";
    job->state = BatchJob::kFailed;
    return;
  }
  RunJob(*job, input, std::get<batch::BatchOptions>(std::move(run)));
  // Set before the state is looked at, so the reply to a failed run names its job too.
  response.set_header(kJobHeader, job->id);
  if (job->state != BatchJob::kDone) return ReplyError(response, 422, job->failure);
  response.set_header("X-Selvaran-Rows-Read", std::to_string(job->rows_read));
  response.set_header("X-Selvaran-Rows-Converted", std::to_string(job->rows_converted));
  // Derived, not counted: 10 rows read and 8 converted give 2 failed.
  response.set_header("X-Selvaran-Rows-Failed",
                      std::to_string(job->rows_read - job->rows_converted));
  ReplyWithFile(response, job->output, kCsv);
}

void LocalService::State::HandleJobGet(const httplib::Request& request,
                                       httplib::Response& response) {
  const std::shared_ptr<BatchJob> job = jobs.Find(request.matches[1]);
  const std::string what = request.matches[2];
  if (!job) return ReplyError(response, 404, "no such batch run (the service keeps the last 16)");
  // Progress is answered in every state; the other three need a finished run. The state is then
  // loaded once, so both tests below judge the same value.
  if (what == "progress") return response.set_content(job->ProgressJson(), kJson);
  const int state = job->state.load();
  if (state == BatchJob::kFailed) return ReplyError(response, 422, job->failure);
  if (state != BatchJob::kDone) return ReplyError(response, 409, "the run is not done yet");
  if (what == "summary") return response.set_content(job->summary_json, kJson);
  const bool errors = what == "errors";
  response.set_header("Content-Disposition", errors ? "attachment; filename=\"errors.csv\""
                                                    : "attachment; filename=\"converted.csv\"");
  ReplyWithFile(response, errors ? job->errors : job->output, kCsv);
}

LocalService::LocalService(ServiceOptions options) : state_(std::make_unique<State>()) {
  // The options must be in place before Routes, which reads max_upload at once to set the payload
  // limit.
  state_->options = std::move(options);
  state_->Routes();
}

LocalService::~LocalService() = default;

bool LocalService::Bind() {
  State& state = *state_;
  // Cleared so that an error left by some earlier call is not reported as the reason for this one.
  errno = 0;
  // With port 0 the system picks the port, and the one it picked is kept, because the Host check
  // compares with it and the printed address shows it.
  if (state.options.port == 0) {
    state.port = state.server.bind_to_any_port(state.options.address);
  } else if (state.server.bind_to_port(state.options.address, state.options.port)) {
    state.port = state.options.port;
  } else {
    state.port = -1;
  }
  if (state.port <= 0) {
    // A name that does not resolve fails before any call that sets errno.
    state.error = "cannot listen on " + state.options.address + " port " +
                  std::to_string(state.options.port) + ": " +
                  (errno != 0 ? std::strerror(errno) : "no address of that name");
    return false;
  }
  return true;
}

// 0 before Bind, -1 after a Bind that failed, else the port really bound.
int LocalService::port() const { return state_->port; }
const std::string& LocalService::error() const { return state_->error; }
bool LocalService::Run() { return state_->server.listen_after_bind(); }
void LocalService::Stop() { state_->server.stop(); }

}  // namespace serve
