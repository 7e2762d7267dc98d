/*
 * The server side of the extension: the setting selvaran.steering_file,
 * the SQL functions' arguments and results, and every error the server
 * sees. The conversion itself is behind conversion_engine.h; it returns
 * before anything here raises, so an ereport never unwinds C++ frames.
 */
/* The server's headers need postgres.h first. */
/* clang-format off */
#include "postgres.h"

#include "access/htup_details.h"
#include "access/xact.h"
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "funcapi.h"
#include "utils/builtins.h"
#include "utils/date.h"
#include "utils/datetime.h"
#include "utils/guc.h"
#include "utils/numeric.h"
/* clang-format on */

#include "postgres/conversion_engine.h"

/* The server refuses to load a library without this block, or one whose block doesn't match its
   own build. */
PG_MODULE_MAGIC;

/* The extension's own SQLSTATE for a conversion the library refused. */
#define ERRCODE_SELVARAN_CONVERSION MAKE_SQLSTATE('S', 'V', '0', '0', '1')

/* The server's settings code stores the current value here once _PG_init has registered the
   variable; nothing else in this file may assign or free it. */
static char* steering_file = NULL;

void _PG_init(void);

/* Tests the form of the path only. Whether the file exists or can be read shows at the first
   conversion. The built-in default passes through this hook too, so SELVARAN_DEFAULT_STEERING_FILE
   must also start with a slash. */
static bool check_steering_file(char** newval, void** extra, GucSource source) {
  (void)extra;
  (void)source;
  if (*newval == NULL || (*newval)[0] != '/') {
    GUC_check_errdetail("selvaran.steering_file must be an absolute path.");
    return false;
  }
  return true;
}

void _PG_init(void) {
  /* PGC_SUSET: only a superuser (or a role granted SET on it) or the
     server's configuration sets it. A value an ordinary role set on the
     placeholder before the library was loaded is applied with that role's
     rights here, so it is refused with a warning; preloading the library
     (shared_preload_libraries) refuses the SET itself. */
  DefineCustomStringVariable(
      "selvaran.steering_file", "The steering-data file the selvaran functions convert with.",
      "An absolute path; its identity is checked once per statement.", &steering_file,
      SELVARAN_DEFAULT_STEERING_FILE, PGC_SUSET, 0, check_steering_file, NULL, NULL);
  /* Has to follow the definition: it drops the placeholders still left under the prefix, and a
     steering_file value set before the library was loaded would be lost with them. Afterwards a
     misspelt selvaran setting is an error. */
  MarkGUCPrefixReserved("selvaran");
}

/* The arguments of both functions, in the order of the SQL signature. */
enum {
  /* The values are argument positions counted from 0, so the order must match the SQL signature.
     ARG_AMOUNT to ARG_DATE must stay together, because read_request tests them for NULL as one
     range. */
  ARG_AMOUNT,
  ARG_FROM,
  ARG_TO,
  ARG_DATE,
  ARG_RATE_FROM,
  ARG_RATE_TO,
  ARG_ENGINE,
  ARG_ROUNDING,
  ARG_COUNT
};

/* Gives the number as plain decimal digits without an exponent. NaN and the infinities are refused
   first, since numeric_out would write them as words. The text is allocated in the current memory
   context, so it lasts through the call without being freed here. */
static const char* numeric_text(Numeric value, const char* what) {
  if (numeric_is_nan(value))
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("selvaran: the %s is NaN", what), errhint("Pass a finite number.")));
  if (numeric_is_inf(value))
    ereport(ERROR,
            (errcode(ERRCODE_INVALID_PARAMETER_VALUE), errmsg("selvaran: the %s is infinite", what),
             errhint("Pass a finite number.")));
  return DatumGetCString(DirectFunctionCall1(numeric_out, NumericGetDatum(value)));
}

/* Accepts three ASCII letters in either case and stores capitals: "eur" becomes "EUR". The length
   is counted in bytes, so a single euro sign in UTF-8 also has length 3, but its first byte is no
   letter and it is refused. The value has no terminator, hence the explicit length and the
   text_to_cstring in the message. */
static void read_code(FunctionCallInfo fcinfo, int arg, const char* what, char code[4]) {
  text* value = PG_GETARG_TEXT_PP(arg);
  const char* chars = VARDATA_ANY(value);
  const int length = VARSIZE_ANY_EXHDR(value);
  bool letters = length == 3;
  for (int i = 0; letters && i < 3; ++i) {
    const char c = chars[i];
    if (c >= 'a' && c <= 'z')
      code[i] = (char)(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      code[i] = c;
    else
      letters = false;
  }
  if (!letters)
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("selvaran: the %s \"%s\" is not a currency code of three letters", what,
                           text_to_cstring(value))));
  code[3] = '\0';
}

static void read_date(DateADT date, char out[9]) {
  int year, month, day;
  /* The infinite dates are the smallest and the largest int32, so they must be refused before the
     epoch is added; for the largest the sum would overflow. */
  if (DATE_NOT_FINITE(date))
    ereport(ERROR,
            (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
             errmsg("selvaran: the booking date is infinite"), errhint("Pass a calendar date.")));
  /* A DateADT counts days from 2000-01-01, and the constant turns it into a Julian day. Date 0
     thus becomes 2451545, which j2date splits into 2000, 1 and 1, written as "20000101". */
  j2date(date + POSTGRES_EPOCH_JDATE, &year, &month, &day);
  /* Keeps the year to four digits, so that eight characters and the terminator fill out exactly.
     The year 10000 would need nine, and snprintf would drop the last digit of the day. Years
     before 1 are the BC dates. */
  if (year < 1 || year > 9999)
    ereport(ERROR, (errcode(ERRCODE_DATETIME_VALUE_OUT_OF_RANGE),
                    errmsg("selvaran: the booking date is outside the years 1 to 9999")));
  snprintf(out, 9, "%04d%02d%02d", year, month, day);
}

/* A NULL argument stays a NULL pointer, which the engine takes as no rate. The sign is read from
   the text: numeric has no negative zero, so a leading minus means a value below zero. The amount
   gets no such test, and a negative one is passed on. */
static const char* read_rate(FunctionCallInfo fcinfo, int arg, const char* what) {
  const char* rate;
  if (PG_ARGISNULL(arg)) return NULL;
  rate = numeric_text(PG_GETARG_NUMERIC(arg), what);
  if (rate[0] == '-')
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("selvaran: the %s %s is negative", what, rate),
                    errhint("A market rate is in units per euro; NULL or 0 means no rate.")));
  return rate;
}

/* Returns 0 for first and 1 for second, and read_request casts that to an enum, so the names must
   be passed in the order of the enum's values. The comparison is exact: "Exact" is refused. NULL
   raises an error here instead of making the result NULL. */
static int read_choice(FunctionCallInfo fcinfo, int arg, const char* what, const char* first,
                       const char* second) {
  char* value;
  if (PG_ARGISNULL(arg))
    ereport(ERROR, (errcode(ERRCODE_NULL_VALUE_NOT_ALLOWED),
                    errmsg("selvaran: the %s must not be NULL", what),
                    errhint("Use '%s' or '%s'.", first, second)));
  value = text_to_cstring(PG_GETARG_TEXT_PP(arg));
  if (strcmp(value, first) == 0) return 0;
  if (strcmp(value, second) == 0) return 1;
  ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                  errmsg("selvaran: unknown %s \"%s\"", what, value),
                  errhint("Use '%s' or '%s'.", first, second)));
  return 0; /* not reached */
}

/* Fills request from the call; false when the result is NULL. */
static bool read_request(FunctionCallInfo fcinfo, SelvaranPgRequest* request) {
  int arg;
  /* Only the amount, the two codes and the date make the result NULL. The rates may be NULL, and
     read_choice raises for a NULL engine or rounding, but not if one of these four is NULL as
     well, since this test comes first. */
  for (arg = ARG_AMOUNT; arg <= ARG_DATE; ++arg)
    if (PG_ARGISNULL(arg)) return false;
  memset(request, 0, sizeof *request);
  request->amount = numeric_text(PG_GETARG_NUMERIC(ARG_AMOUNT), "amount");
  read_code(fcinfo, ARG_FROM, "from_code", request->from_code);
  read_code(fcinfo, ARG_TO, "to_code", request->to_code);
  read_date(PG_GETARG_DATEADT(ARG_DATE), request->date);
  request->rate_from = read_rate(fcinfo, ARG_RATE_FROM, "market rate rate_from");
  request->rate_to = read_rate(fcinfo, ARG_RATE_TO, "market rate rate_to");
  request->engine = (SelvaranPgEngine)read_choice(fcinfo, ARG_ENGINE, "engine", "exact", "double");
  request->rounding =
      (SelvaranPgRounding)read_choice(fcinfo, ARG_ROUNDING, "rounding", "half-away", "bg-payments");
  request->steering_file = steering_file;
  /* The same for every row of one client statement, so BackendSteering::Check stats the file at
     the first row and returns at once for the others, as long as the path stays the same. */
  request->statement_stamp = (int64_t)GetCurrentStatementStartTimestamp();
  return true;
}

/* For a result with status FAILED. The precisions in the format cut the date without copying it:
   "20240131" is shown as 2024-01-31. Code 463 is tested first for its hint; otherwise an empty
   phase means that no data were loaded, and the hint names the file. Any other failure has no
   hint. */
static void raise_conversion_failure(const SelvaranPgRequest* request,
                                     const SelvaranPgResult* result) {
  const char* name = selvaran_pg_code_name(result->code);
  const char* meaning = selvaran_pg_code_meaning(result->code);
  const char* date = request->date;
  ereport(ERROR, (errcode(ERRCODE_SELVARAN_CONVERSION),
                  errmsg("selvaran: cannot convert %s %s to %s on %.4s-%.2s-%.2s", request->amount,
                         request->from_code, request->to_code, date, date + 4, date + 6),
                  errdetail("Code %d %s: %s.", result->code, name != NULL ? name : "unknown",
                            meaning != NULL ? meaning : "no meaning known"),
                  result->code == 463
                      ? errhint("Pass rate_from or rate_to, in units per euro, for a currency "
                                "without a fixed rate at the booking date.")
                  : result->phase == '\0'
                      ? errhint("selvaran.steering_file is \"%s\".", request->steering_file)
                      : 0));
}

/* A null pointer must not reach a %s, and NULL is also how the caller wrote the missing rate in
   SQL. */
static const char* rate_text(const char* rate) { return rate != NULL ? rate : "NULL"; }

/* Raises for every status but CONVERTED and FAILED. */
static void raise_refusal(const SelvaranPgRequest* request, const SelvaranPgResult* result) {
  /* FAILED returns like CONVERTED because the two SQL functions differ on it: selvaran_convert
     raises an error, while selvaran_conversion gives the code back in its row. With no default
     label, the compiler can warn when a new status is not handled here. */
  switch (result->status) {
    case SELVARAN_PG_CONVERTED:
    case SELVARAN_PG_FAILED:
      return;
    case SELVARAN_PG_BAD_AMOUNT:
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("selvaran: the amount %s is not a decimal number", request->amount)));
      break;
    case SELVARAN_PG_AMOUNT_DIGITS:
      /* A numeric can have thousands of digits, so the message shows the first 40 characters and
         adds the dots only when there are more. */
      ereport(ERROR,
              (errcode(ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE),
               errmsg("selvaran: the amount %.40s%s has more than %d digits", request->amount,
                      strlen(request->amount) > 40 ? "..." : "", selvaran_pg_max_amount_digits()),
               errdetail("Digits count from the first non-zero integer digit to the last "
                         "non-zero decimal.")));
      break;
    case SELVARAN_PG_BAD_RATE:
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("selvaran: a market rate is not a decimal number"),
                      errdetail("rate_from is %s, rate_to %s.", rate_text(request->rate_from),
                                rate_text(request->rate_to))));
      break;
    case SELVARAN_PG_RATE_DIGITS:
      ereport(ERROR, (errcode(ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE),
                      errmsg("selvaran: a market rate has more than %d digits",
                             selvaran_pg_max_rate_digits(request->engine)),
                      errdetail("rate_from is %s, rate_to %s. Digits count from the first non-zero "
                                "integer digit to the last non-zero decimal.",
                                rate_text(request->rate_from), rate_text(request->rate_to))));
      break;
    case SELVARAN_PG_NO_RULE:
      /* NO_RULE has two causes, and the engine is tested first as in RuleCovers. BGN to EUR with
         doubles must end here, since the message below would blame a pair that the rule does
         cover. */
      if (request->engine != SELVARAN_PG_EXACT)
        ereport(ERROR,
                (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                 errmsg("selvaran: the rounding rule bg-payments is one of the exact engine"),
                 errhint("Leave engine at 'exact'.")));
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("selvaran: the rounding rule bg-payments covers BGN to EUR only, "
                             "not %s to %s",
                             request->from_code, request->to_code),
                      errhint("Use rounding 'half-away' for other pairs.")));
      break;
    case SELVARAN_PG_OUT_OF_MEMORY:
      ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY),
                      errmsg("selvaran: out of memory: %s", result->message)));
      break;
    case SELVARAN_PG_INTERNAL:
      ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                      errmsg("selvaran: internal failure: %s", result->message)));
      break;
  }
}

/* The type modifier -1 sets no precision or scale, so the number keeps the decimals of the text:
   "12.50" stays 12.50 and is not shortened to 12.5. */
static Datum numeric_of(const char* text) {
  return DirectFunctionCall3(numeric_in, CStringGetDatum(text), ObjectIdGetDatum(InvalidOid),
                             Int32GetDatum(-1));
}

PG_FUNCTION_INFO_V1(selvaran_convert);

Datum selvaran_convert(PG_FUNCTION_ARGS) {
  SelvaranPgRequest request;
  SelvaranPgResult result;
  if (!read_request(fcinfo, &request)) PG_RETURN_NULL();
  selvaran_pg_convert(&request, &result);
  raise_refusal(&request, &result);
  if (result.status == SELVARAN_PG_FAILED) raise_conversion_failure(&request, &result);
  /* Reached only with status CONVERTED, as both calls above raise for the others, so amount holds
     a number. */
  PG_RETURN_DATUM(numeric_of(result.amount));
}

PG_FUNCTION_INFO_V1(selvaran_conversion);

/* Gives a row even when the library refuses the conversion, so a query over many rows can go on
   and look at the code. Unusable arguments, refusals and internal failures still raise. */
Datum selvaran_conversion(PG_FUNCTION_ARGS) {
  SelvaranPgRequest request;
  SelvaranPgResult result;
  /* fn_extra is NULL at the first call through this flinfo and holds the row descriptor
     afterwards, so the result type is looked up once and not for each row. */
  TupleDesc descriptor = (TupleDesc)fcinfo->flinfo->fn_extra;
  Datum values[4];
  bool nulls[4] = {false, false, false, false};
  if (!read_request(fcinfo, &request)) PG_RETURN_NULL();
  if (descriptor == NULL) {
    /* The descriptor must live as long as flinfo, which keeps the pointer. The context current
       during a call may be reset between rows, and the next call would then use freed memory. */
    MemoryContext old = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);
    if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE)
      ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                      errmsg("selvaran: conversion must return a record")));
    /* Blessing registers an anonymous record type, without which the server could not interpret
       the returned row later. */
    descriptor = BlessTupleDesc(CreateTupleDescCopy(descriptor));
    MemoryContextSwitchTo(old);
    fcinfo->flinfo->fn_extra = descriptor;
  }
  selvaran_pg_convert(&request, &result);
  raise_refusal(&request, &result);
  /* amount, cut_off, phase, code: NULL where TARVINEL leaves the text empty. */
  nulls[0] = result.amount[0] == '\0';
  /* An empty text must not reach numeric_in, which would raise an error. A value left unset here
     is not read, because heap_form_tuple skips columns marked null. When loaded data give no
     conversion, the row has a NULL amount, a cut-off of 0, the phase and the code. */
  if (!nulls[0]) values[0] = numeric_of(result.amount);
  nulls[1] = result.cut[0] == '\0';
  if (!nulls[1]) values[1] = numeric_of(result.cut);
  nulls[2] = result.phase == '\0';
  if (!nulls[2]) {
    const char phase[2] = {result.phase, '\0'};
    values[2] = CStringGetTextDatum(phase);
  }
  /* The code is never NULL: it is 0 after a conversion and the library's code after a failure. */
  values[3] = Int32GetDatum(result.code);
  PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(descriptor, values, nulls)));
}
