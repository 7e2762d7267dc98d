// The C++ side of the extension: one conversion on the steering data of
// the server process, every exception caught here.
#include "postgres/conversion_engine.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "batch/row_request.h"
#include "exact/decimal.h"
#include "exact/output_texts.h"
#include "postgres/backend_steering.h"
#include "rdmirva/return_codes.h"
#include "rdmirva/row_codes.h"
#include "tarvinel/loaded_data.h"

namespace postgres {
namespace {

// Built on the first call and kept until the process ends, so the data read for one call serves
// later calls and statements too.
BackendSteering& Steering() {
  static BackendSteering steering;
  return steering;
}

// The double engine reads the texts as a host hands TARVINEL its doubles:
// the nearest double. The digit limit is the exact engine's amount limit,
// so that both engines refuse the same amounts.
SelvaranPgStatus ReadDouble(std::string_view text, int max_digits, SelvaranPgStatus not_number,
                            SelvaranPgStatus too_many, double& out) {
  // checked is used only to test the text and count its digits. The double is read from the text
  // itself, so it is rounded once and not by way of the decimal.
  exact::Decimal checked;
  const exact::ParseStatus status = exact::ParseDecimal(text, max_digits, checked);
  if (status == exact::ParseStatus::kNotNumber) return not_number;
  if (status == exact::ParseStatus::kTooManyDigits) return too_many;
  // from_chars ignores the locale but stops at the first character it can't use, so the end must
  // be reached as well. A value outside the range of double also comes back as not_number.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size()) return not_number;
  return SELVARAN_PG_CONVERTED;
}

// The texts are read in the order amount, rate_from, rate_to, and the first one refused decides
// the status. A rate that is NULL stays 0.0, the same value that a rate text of "0" gives.
SelvaranPgStatus ConvertDouble(const tarvinel::LoadedData& data, const SelvaranPgRequest& request,
                               SelvaranPgResult& result) {
  double amount = 0.0, rate1 = 0.0, rate2 = 0.0;
  SelvaranPgStatus status = ReadDouble(request.amount, exact::kMaxAmountDigits,
                                       SELVARAN_PG_BAD_AMOUNT, SELVARAN_PG_AMOUNT_DIGITS, amount);
  if (status == SELVARAN_PG_CONVERTED && request.rate_from != nullptr) {
    status = ReadDouble(request.rate_from, exact::kMaxAmountDigits, SELVARAN_PG_BAD_RATE,
                        SELVARAN_PG_RATE_DIGITS, rate1);
  }
  if (status == SELVARAN_PG_CONVERTED && request.rate_to != nullptr) {
    status = ReadDouble(request.rate_to, exact::kMaxAmountDigits, SELVARAN_PG_BAD_RATE,
                        SELVARAN_PG_RATE_DIGITS, rate2);
  }
  if (status != SELVARAN_PG_CONVERTED) return status;
  result.code = tarvinel::ConvertLoaded(data, request.from_code, amount, request.to_code, rate1,
                                        rate2, result.amount, result.cut);
  return result.code == Rc0000 ? SELVARAN_PG_CONVERTED : SELVARAN_PG_FAILED;
}

// Convert reports unusable texts and library failures through one code. The four text codes become
// statuses here and leave result.code at 0; any other code goes into result.code. A NULL rate is
// passed as an empty view, since a string_view must not be built from a null pointer.
SelvaranPgStatus ConvertExact(BackendSteering& steering, const tarvinel::LoadedData& data,
                              const SelvaranPgRequest& request, SelvaranPgResult& result) {
  const int32 code = steering.exact(request.rounding == SELVARAN_PG_BG_PAYMENTS)
                         .Convert(data, request.from_code, request.amount, request.to_code,
                                  request.rate_from != nullptr ? std::string_view(request.rate_from)
                                                               : std::string_view(),
                                  request.rate_to != nullptr ? std::string_view(request.rate_to)
                                                             : std::string_view(),
                                  result.amount, result.cut);
  switch (code) {
    case kAmountNotNumber:
      return SELVARAN_PG_BAD_AMOUNT;
    case kAmountTooManyDigits:
      return SELVARAN_PG_AMOUNT_DIGITS;
    case kRateNotNumber:
      return SELVARAN_PG_BAD_RATE;
    case kRateTooManyDigits:
      return SELVARAN_PG_RATE_DIGITS;
    default:
      break;
  }
  result.code = code;
  return code == Rc0000 ? SELVARAN_PG_CONVERTED : SELVARAN_PG_FAILED;
}

// The payments rule is one of the exact engine, for BGN to EUR.
bool RuleCovers(const SelvaranPgRequest& request) {
  // Half-away passes for either engine and any pair. With bg-payments the engine is tested first,
  // so a request for doubles is refused whatever its currencies are.
  return request.rounding == SELVARAN_PG_HALF_AWAY ||
         (request.engine == SELVARAN_PG_EXACT &&
          exact::RuleCovers(exact::Rounding::kBgPayments, request.from_code, request.to_code));
}

// The rule is tested before the file is looked at, so a refused request costs no stat. Check has
// to run before Find, because Find dereferences the data that Check creates.
SelvaranPgStatus Convert(const SelvaranPgRequest& request, SelvaranPgResult& result) {
  if (!RuleCovers(request)) return SELVARAN_PG_NO_RULE;
  BackendSteering& steering = Steering();
  steering.Check(request.steering_file, request.statement_stamp);
  tarvinel::DateKey key = {};
  // Copies nine bytes, the eight digits and their terminator.
  std::memcpy(key, request.date, sizeof request.date);
  const tarvinel::DateData date = steering.Find(key);
  // Set before the code is tested, so a failed load reports its phase too; the C side picks its
  // hint by it.
  result.phase = date.phase;
  if (date.code != Rc0000) {
    // Nothing loaded: TARVINEL leaves every output empty.
    result.code = date.code;
    return SELVARAN_PG_FAILED;
  }
  // TARVINEL's outputs on a failed conversion: no amount, a zero cut.
  std::strcpy(result.cut, "0");
  return request.engine == SELVARAN_PG_DOUBLE ? ConvertDouble(*date.data, request, result)
                                              : ConvertExact(steering, *date.data, request, result);
}

// Starts from an empty result, so nothing a conversion wrote before it threw is left beside the
// message. A text longer than 255 characters is cut to fit.
void Describe(SelvaranPgResult& result, SelvaranPgStatus status, const char* what) {
  result = SelvaranPgResult{};
  result.status = status;
  std::snprintf(result.message, sizeof result.message, "%s", what);
}

}  // namespace
}  // namespace postgres

extern "C" void selvaran_pg_convert(const SelvaranPgRequest* request, SelvaranPgResult* result) {
  *result = SelvaranPgResult{};
  // bad_alloc derives from std::exception, so its handler has to come first or running out of
  // memory would be reported as an internal failure.
  try {
    result->status = postgres::Convert(*request, *result);
    // A refusal can come after Convert has put "0" in cut: an unreadable amount, for example, is
    // found only later. Both texts are emptied here so that only CONVERTED and FAILED carry
    // outputs.
    if (result->status != SELVARAN_PG_CONVERTED && result->status != SELVARAN_PG_FAILED) {
      result->amount[0] = '\0';
      result->cut[0] = '\0';
    }
  } catch (const std::bad_alloc&) {
    postgres::Describe(*result, SELVARAN_PG_OUT_OF_MEMORY,
                       "no memory for the steering data of a booking date");
  } catch (const std::exception& e) {
    postgres::Describe(*result, SELVARAN_PG_INTERNAL, e.what());
  } catch (...) {
    postgres::Describe(*result, SELVARAN_PG_INTERNAL, "an unknown exception");
  }
}

extern "C" const char* selvaran_pg_code_name(int code) {
  const ReturnCodeInfo* info = FindReturnCode(code);
  return info != nullptr ? info->name : nullptr;
}

extern "C" const char* selvaran_pg_code_meaning(int code) {
  const ReturnCodeInfo* info = FindReturnCode(code);
  return info != nullptr ? info->meaning : nullptr;
}

extern "C" int selvaran_pg_max_amount_digits(void) { return exact::kMaxAmountDigits; }

// Must agree with the limits used for reading: ConvertDouble holds rates to the amount limit, and
// the error text for too many rate digits quotes this number.
extern "C" int selvaran_pg_max_rate_digits(SelvaranPgEngine engine) {
  return engine == SELVARAN_PG_EXACT ? exact::kMaxRateDigits : exact::kMaxAmountDigits;
}
