/* A C host: converts one amount through the installed library and prints
 * the texts the library gives back and the amount as a decimal number.
 *
 *   c_host FROM AMOUNT TO [YYYYMMDD]
 *
 * Without a date the current day is the booking date. The steering data
 * come from the file named by MIRVA_STEUDAT (or MIRVA.DAT here). Exit
 * status: 0 converted, 1 refused by the library, 2 wrong arguments. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tarvinel/tarvinel.h>

/* Buffer sizes the header asks for; TARVINEL writes into every one. */
enum { kCodeSize = 4, kDateSize = 9, kPhaseSize = 2 };

/* Copies text into a buffer of size bytes, cut to fit. */
static void copy_text(char* buffer, size_t size, const char* text) {
  size_t length = strlen(text);
  if (length >= size) length = size - 1;
  memcpy(buffer, text, length);
  buffer[length] = '\0';
}

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    fprintf(stderr, "usage: %s FROM AMOUNT TO [YYYYMMDD]\n", argv[0]);
    return 2;
  }
  char* end = NULL;
  double amount = strtod(argv[2], &end);
  if (end == argv[2] || *end != '\0') {
    fprintf(stderr, "not an amount: %s\n", argv[2]);
    return 2;
  }

  char from[kCodeSize], to[kCodeSize], date[kDateSize];
  copy_text(from, sizeof from, argv[1]);
  copy_text(to, sizeof to, argv[3]);
  copy_text(date, sizeof date, argc == 5 ? argv[4] : "");
  char amount_out[TARVINEL_TEXT_SIZE], phase[kPhaseSize], round_diff[TARVINEL_TEXT_SIZE];
  /* No market rates: only currencies with a fixed rate at the date convert. */
  int16_t rc = TARVINEL(from, amount, to, amount_out, 0.0, 0.0, date, phase, round_diff);
  if (rc != 0) {
    fprintf(stderr, "TARVINEL result %d (phase \"%s\")\n", rc, phase);
    return 1;
  }

  /* "5113e-2" counts hundredths; a text without the suffix whole units. */
  int decimals = strstr(amount_out, "e-2") != NULL ? 2 : 0;
  printf("%s %s = %.*f %s\n", argv[2], from, decimals, strtod(amount_out, NULL), to);
  printf("amount_out %s\nround_diff %s\nphase %s\n", amount_out, round_diff, phase);
  return 0;
}
