/*
 * Builds the steering data the batch tests run on and carries a ledger text through a whole batch
 * run in memory. EuroRecord turns the currency table into a record, SteeringFile writes it to a
 * temporary directory and names it in the environment, and RunLedger picks it up from there unless
 * the options name a file. A SteeringFile must therefore be alive during such a run.
 */
#include "tests/batch/euro_ledger.h"

#include <iterator>

#include "rdmirva/service.h"

namespace batchtest {
namespace {

struct Currency {
  const char* iso;
  const char* kurs;
  const char* accession;
  const char* nks;
};

// Rates carry no point: a sign, four digits before it and seven after, so "+00019558300" is
// 1.95583. The order must follow kEuroCodes.
constexpr Currency kCurrencies[] = {
    {"ATS", "+00137603000", "19990101", "2"}, {"BEF", "+00403399000", "19990101", "0"},
    {"DEM", "+00019558300", "19990101", "2"}, {"ESP", "+01663860000", "19990101", "0"},
    {"FIM", "+00059457300", "19990101", "2"}, {"FRF", "+00065595700", "19990101", "2"},
    {"IEP", "+00007875640", "19990101", "2"}, {"ITL", "+19362700000", "19990101", "0"},
    {"LUF", "+00403399000", "19990101", "0"}, {"NLG", "+00022037100", "19990101", "2"},
    {"PTE", "+02004820000", "19990101", "0"}, {"GRD", "+03407500000", "20010101", "0"},
    {"SIT", "+02396400000", "20070101", "2"}, {"CYP", "+00005852740", "20080101", "2"},
    {"MTL", "+00004293000", "20080101", "2"}, {"SKK", "+00301260000", "20090101", "2"},
    {"EEK", "+00156466000", "20110101", "2"}, {"LVL", "+00007028040", "20140101", "2"},
    {"LTL", "+00034528000", "20150101", "2"}, {"HRK", "+00075345000", "20230101", "2"},
    {"BGN", "+00019558300", "20260101", "2"},
};
// Compares the lengths alone; the order of the two tables has to be kept by hand.
static_assert(std::size(kCurrencies) == std::size(kEuroCodes));

}  // namespace

const char* const kEuroCodes[21] = {"ATS", "BEF", "DEM", "ESP", "FIM", "FRF", "IEP",
                                    "ITL", "LUF", "NLG", "PTE", "GRD", "SIT", "CYP",
                                    "MTL", "SKK", "EEK", "LVL", "LTL", "HRK", "BGN"};

steerfile::Record EuroRecord() {
  steerfile::Record record;
  for (const Currency& c : kCurrencies) {
    steerfile::Rate rate;
    rate.Iso_Code = c.iso;
    rate.Kurs_s4p7 = c.kurs;
    rate.Beitritts_Datum = c.accession;
    rate.Anzahl_NKS = c.nks;
    record.rates.push_back(rate);
  }
  steerfile::Project project;
  project.StichTag_Dual = "19990101";
  // The first day after the dual period, which ends on 2026-06-30.
  project.StichTag_Euro = "20260701";
  project.StichTag_Geb_Euro = "20010101";
  record.projects = {project};
  return record;
}

// Members are initialized in the order the class declares them: the directory, the path in it,
// then the variable holding that path.
SteeringFile::SteeringFile(const steerfile::Record& record)
    : path_((dir_.path() / "MIRVA.DAT").string()), env_("MIRVA_STEUDAT", path_) {
  testsupport::WriteFile(path_, steerfile::Serialize({record}));
}

RunResult RunLedger(const std::string& input, const batch::BatchOptions& options,
                    std::size_t piece) {
  batch::StringSource source(input, piece);
  batch::StringSink sink;
  RunResult result;
  // The fixtures name their file by MIRVA_STEUDAT; a run takes it as a value.
  batch::BatchOptions run = options;
  if (run.steering_file.empty()) run.steering_file = SteeringFileFromEnvironment();
  result.outcome = batch::RunBatch(source, sink, run);
  result.output = sink.bytes();
  return result;
}

}  // namespace batchtest
