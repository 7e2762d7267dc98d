/*
 * The boundary between the extension's C code, which alone talks to the
 * server (arguments, errors, memory contexts), and the C++ conversion
 * behind it. Only plain C types cross it; the C++ side catches everything
 * it throws and reports it in the result, so neither a C++ exception nor
 * an ereport ever unwinds through the other's frames.
 */
#ifndef SELVARAN_POSTGRES_CONVERSION_ENGINE_H
#define SELVARAN_POSTGRES_CONVERSION_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The size of the output texts, terminator included (TARVINEL_TEXT_SIZE). */
#define SELVARAN_PG_TEXT_SIZE 32
#define SELVARAN_PG_MESSAGE_SIZE 256

typedef enum SelvaranPgEngine {
  SELVARAN_PG_EXACT = 0, /* exact decimals: the legal result */
  SELVARAN_PG_DOUBLE = 1 /* IEEE doubles step by step, as TARVINEL */
} SelvaranPgEngine;

typedef enum SelvaranPgRounding {
  SELVARAN_PG_HALF_AWAY = 0,  /* halves away from zero, the general rule */
  SELVARAN_PG_BG_PAYMENTS = 1 /* Bulgaria's rule for payments from BGN to EUR, exact engine */
} SelvaranPgRounding;

typedef enum SelvaranPgStatus {
  SELVARAN_PG_CONVERTED = 0,     /* code 0; amount and cut are set */
  SELVARAN_PG_FAILED = 1,        /* the library refused: code, phase as it left them */
  SELVARAN_PG_BAD_AMOUNT = 2,    /* the amount text is no decimal number */
  SELVARAN_PG_AMOUNT_DIGITS = 3, /* the amount has more digits than the engine holds */
  SELVARAN_PG_BAD_RATE = 4,      /* a market rate text is no decimal number */
  SELVARAN_PG_RATE_DIGITS = 5,   /* a market rate has more digits than the engine holds */
  SELVARAN_PG_NO_RULE = 6,       /* the rounding rule does not cover the pair or engine */
  SELVARAN_PG_OUT_OF_MEMORY = 7, /* message says where */
  SELVARAN_PG_INTERNAL = 8       /* message holds what was thrown */
} SelvaranPgStatus;

typedef struct SelvaranPgRequest {
  const char* amount;    /* plain decimal text, as numeric_out writes it */
  const char* rate_from; /* the same, or NULL for "no rate" */
  const char* rate_to;
  char from_code[4]; /* three capital letters */
  char to_code[4];
  char date[9]; /* YYYYMMDD */
  SelvaranPgEngine engine;
  SelvaranPgRounding rounding;
  const char* steering_file; /* an absolute path */
  /* The file's identity is checked when this or the path differs from the
     last call's: the caller passes the statement's start time. */
  int64_t statement_stamp;
} SelvaranPgRequest;

typedef struct SelvaranPgResult {
  SelvaranPgStatus status;
  int code;                               /* the library's code, 0 when converted */
  char phase;                             /* '1', '2', '3', or '\0' when nothing was loaded */
  char amount[SELVARAN_PG_TEXT_SIZE];     /* as TARVINEL writes amount_out */
  char cut[SELVARAN_PG_TEXT_SIZE];        /* as TARVINEL writes round_diff */
  char message[SELVARAN_PG_MESSAGE_SIZE]; /* for OUT_OF_MEMORY and INTERNAL */
} SelvaranPgResult;

/* Converts one amount. Never throws; fills every field of result. */
void selvaran_pg_convert(const SelvaranPgRequest* request, SelvaranPgResult* result);

/* The library's name and meaning of a code, or NULL for a code it never gives. */
const char* selvaran_pg_code_name(int code);
const char* selvaran_pg_code_meaning(int code);

/* The greatest number of digits the engine takes in an amount and a market
   rate (digits from the first non-zero integer digit to the last non-zero
   decimal). */
int selvaran_pg_max_amount_digits(void);
int selvaran_pg_max_rate_digits(SelvaranPgEngine engine);

#ifdef __cplusplus
}
#endif

#endif /* SELVARAN_POSTGRES_CONVERSION_ENGINE_H */
