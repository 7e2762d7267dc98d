/*
 * Adds the rates subcommand, which loads the steering data for one booking date and prints its
 * currency table. Parsing fills a shared options object, and the callback then hands it to
 * RunRates. There the date is checked and resolved to a key before the data is loaded with it.
 * Errors go to stderr with a failure status, the table to stdout.
 */
#include "cli/rates_command.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_args.h"
#include "cli/data_location.h"
#include "cli/exit_status.h"
#include "cli/result_code_text.h"
#include "rdmirva/return_codes.h"
#include "steerfile/byte_text.h"
#include "steerfile/rate_text.h"
#include "steerfile/text_table.h"
#include "tarvinel/loaded_data.h"
#include "tarvinel/rate_view.h"

namespace cli {
namespace {

struct RatesOptions {
  std::string date, data;
};

std::string PhaseText(char phase) {
  switch (phase) {
    case '1':
      return "phase 1, before the dual period: no fixed rate applies yet";
    case '2':
      return "phase 2, the dual period: each currency has its fixed rate from its accession date";
    case '3':
      return "phase 3, after the dual period: no fixed rate applies any more";
    default:
      return std::string("phase ") + phase;
  }
}

// Copies the raw characters from the start of Kurs on, so the rate is shown with the digits the
// data holds. If they do not form a decimal, they are shown quoted rather than dropped.
std::string RateText(const tMVEBKuTa& entry) {
  // Sign, Before and After: the rate characters in front of the terminator.
  char text[steerfile::kKursTextLength];
  std::memcpy(text, &entry.Kurs, sizeof text);
  const std::string_view kurs(text, sizeof text);
  return steerfile::DecimalFromKurs(kurs).value_or(steerfile::Quoted(kurs));
}

void RunRates(const RatesOptions& options) {
  if (!IsDateArgument(options.date)) {
    RefuseArgument("--date", options.date, "a calendar date YYYYMMDD");
  }
  const DataLocation data = UseDataFile(options.data);
  char key[tarvinel::kDateTextSize];
  // The key is needed by the load and the output below, so both rely on ExitWith not returning.
  if (!tarvinel::ResolveDateKey(options.date.c_str(), key)) {
    std::cerr << "error: " << DescribeResultCode(Rc03_ZeitFehler) << '\n';
    ExitWith(kExitFailure);
  }
  auto loaded = std::make_unique<tarvinel::LoadedData>();
  const int16 code = tarvinel::LoadSteeringData(data.source(), key, *loaded);
  if (code != Rc0000) {
    std::cerr << "error: loading the steering data failed with code " << DescribeResultCode(code)
              << ' ' << DescribeDataFile(data) << '\n';
    ExitWith(kExitFailure);
  }

  std::cout << "steering data: " << data.path.string() << '\n';
  std::cout << "booking date " << key << ": " << PhaseText(loaded->phase) << '\n';
  const tMVEB& block = loaded->block;
  // The count comes from the loaded data; clamping it keeps the loop within kKursTabEntries
  // entries, and a negative count is treated as an empty table.
  const int32 count = std::clamp<int32>(block.Ind_letzter_Eintr, 0, kKursTabEntries);
  if (count == 0) {
    std::cout << "no currency has a fixed rate at this date\n";
    return;
  }
  std::vector<steerfile::TableRow> rows = {{"code", "rate", "minor units", "accession", "applies"}};
  for (int32 i = 0; i < count; ++i) {
    const tMVEBKuTa& entry = block.Kurs_Tab[i];
    // The test the conversion makes: a zero rate is no fixed rate.
    const bool applies = tarvinel::KursNumber(entry) != 0;
    // Copied with an explicit length, since nothing here relies on a terminator behind the date.
    char date[sizeof(tDate)];
    std::memcpy(date, &entry.Beitritts_Datum, sizeof date);
    const std::string accession(date, sizeof date);
    // The field sizes bound the search for the NUL, so a field filled to its end is not read
    // beyond. A currency without a fixed rate keeps its row, with "-" for the rate.
    rows.push_back({std::string(steerfile::UpToNul({entry.Iso_Code, sizeof entry.Iso_Code})),
                    applies ? RateText(entry) : "-",
                    std::string(steerfile::UpToNul({entry.Anzahl_NKS, sizeof entry.Anzahl_NKS})),
                    accession, applies ? "yes" : "no"});
  }
  steerfile::WriteTable(std::cout, "", rows);
}

}  // namespace

void AddRatesCommand(CLI::App& app) {
  // The options are bound by reference and filled at parse time, after this function has returned;
  // the callback's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<RatesOptions>();
  CLI::App* command =
      app.add_subcommand("rates", "List the fixed rates that apply at a booking date");
  command->add_option("--date", options->date,
                      "booking date YYYYMMDD; absent or empty: today's local date");
  command->add_option("--data", options->data,
                      "steering-data file; else MIRVA_STEUDAT, ./MIRVA.DAT, the bundled file");
  command->footer(
      "Loads the steering data for the booking date as TARVINEL does and lists each currency "
      "of the rate table with its rate, minor units and accession date, and whether its fixed "
      "rate applies at that date after the phase and accession rules.\n\n" +
      ExitStatusHelp("the load gave a code other than 0",
                     "usage error, no steering-data file found, an output that cannot be "
                     "written"));
  command->callback([options] { RunRates(*options); });
}

}  // namespace cli
