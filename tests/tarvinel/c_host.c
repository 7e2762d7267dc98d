/* A host written in C: loads the shared library at run time, as hosts do,
 * and converts through the public header's declaration.
 * Usage: c_host LIBRARY STEERING_FILE */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvinel/tarvinel.h"

typedef int16_t (*tarvinel_fn)(char*, double, char*, char*, double, double, char*, char*, char*);

static int failures = 0;

static void expect(tarvinel_fn convert, const char* from, double amount, const char* to,
                   const char* date, int16_t code, const char* amount_text,
                   const char* phase_text) {
  char iso_in[8], iso_out[8], date_text[16];
  char amount_out[TARVINEL_TEXT_SIZE], phase[2], round_diff[TARVINEL_TEXT_SIZE];
  strcpy(iso_in, from);
  strcpy(iso_out, to);
  strcpy(date_text, date);
  int16_t rc = convert(iso_in, amount, iso_out, amount_out, 0.0, 0.0, date_text, phase, round_diff);
  if (rc != code || strcmp(amount_out, amount_text) != 0 || strcmp(phase, phase_text) != 0) {
    fprintf(stderr, "%g %s -> %s on %s: got %d \"%s\" phase \"%s\", want %d \"%s\" phase \"%s\"\n",
            amount, from, to, date, rc, amount_out, phase, code, amount_text, phase_text);
    ++failures;
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s LIBRARY STEERING_FILE\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  tarvinel_fn convert;
  /* The object-to-function pointer conversion goes through memcpy. */
  void* symbol = dlsym(library, "TARVINEL");
  if (symbol == NULL) {
    fprintf(stderr, "dlsym: %s\n", dlerror());
    return 1;
  }
  memcpy(&convert, &symbol, sizeof convert);
  setenv("MIRVA_STEUDAT", argv[2], 1);

  /* The header's named codes, as a C host writes them. */
  expect(convert, "DEM", 100.0, "EUR", "20000615", TARVINEL_RC_CONVERTED, "5113e-2", "2");
  expect(convert, "DEM", 100.0, "ITL", "20000615", 0, "99000", "2");
  expect(convert, "DEM", 100.0, "EUR", "19981231", TARVINEL_RC_NO_MARKET_RATE, "", "1");
  expect(convert, "DEM", 100.0, "EUR", "20020101", 463, "", "3");

  setenv("MIRVA_STEUDAT", "/nonexistent/MIRVA.DAT", 1);
  expect(convert, "DEM", 100.0, "EUR", "20000616", TARVINEL_RC_FILE_ERROR, "", "");

  dlclose(library);
  return failures == 0 ? 0 : 1;
}
