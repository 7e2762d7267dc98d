// Fixtures of the batch tests: a steering-data file with the euro's 21
// national currencies, and a run over a ledger held in a string.
#pragma once

#include <string>

#include "batch/batch_run.h"
#include "steerfile/steerfile.h"
#include "tests/support/environment.h"

namespace batchtest {

// The 21 currencies with their fixed rates, minor units and accession
// dates; dual period from 1999-01-01 to 2026-06-30 for the project of eight
// blanks.
steerfile::Record EuroRecord();

// The currency codes of EuroRecord, in table order.
extern const char* const kEuroCodes[21];

// A steering-data file named by MIRVA_STEUDAT while the object lives.
class SteeringFile {
 public:
  explicit SteeringFile(const steerfile::Record& record = EuroRecord());
  const std::string& path() const { return path_; }

 private:
  testsupport::TempDir dir_;
  std::string path_;
  testsupport::ScopedEnv env_;
};

struct RunResult {
  std::string output;
  batch::BatchOutcome outcome;
};

// Runs the ledger text; the source hands it out in reads of at most piece bytes.
RunResult RunLedger(const std::string& input, const batch::BatchOptions& options = {},
                    std::size_t piece = static_cast<std::size_t>(-1));

}  // namespace batchtest
