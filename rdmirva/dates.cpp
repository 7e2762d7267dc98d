#include "rdmirva/dates.h"

#include <cstddef>

#include "rdmirva/field.h"

namespace {

// Wide enough for every year a broken-down time can hold.
struct DateNumbers {
  int64 year;
  int64 month;
  int64 day;
};

constexpr int64 kTmYearBase = 1900;

// A character as a digit: its signed 8-bit value minus 48.
int32 DigitValue(char c) { return static_cast<int8>(c) - '0'; }

// The digits' value, summed in 16 bits as the date texts always were; the
// wrap is what puts eight NULs after every four-digit year.
template <std::size_t N>
int32 FieldValue(const char (&field)[N]) {
  int32 sum = 0;
  for (char c : field) sum = sum * 10 + DigitValue(c);
  return static_cast<int16>(sum);
}

DateNumbers ReadDate(const tDate& date) {
  return {FieldValue(date.Jahr), FieldValue(date.Monat), FieldValue(date.Tag)};
}

DateNumbers ReadDate(const std::tm& time) {
  return {int64{time.tm_year} + kTmYearBase, int64{time.tm_mon} + 1, time.tm_mday};
}

int32 Sign(int64 reference, int64 compared) {
  if (compared < reference) return -1;
  if (compared > reference) return 1;
  return 0;
}

// The year decides before the month and the month before the day.
int32 Compare(const DateNumbers& reference, const DateNumbers& compared) {
  if (int32 s = Sign(reference.year, compared.year); s != 0) return s;
  if (int32 s = Sign(reference.month, compared.month); s != 0) return s;
  return Sign(reference.day, compared.day);
}

int32 Phase(int32 fmin, int32 fmax) {
  if (fmin > 0) return 1;
  if (fmax > 0) return 2;
  return 3;
}

template <std::size_t N>
void WriteNumber(char (&field)[N], int32 value) {
  smalItoA(value, field, static_cast<int32>(N));
}

}  // namespace

char* smalItoA(int32 in, char* out, int32 sizeofout) {
  for (int32 i = 0; i < sizeofout; ++i) out[i] = '0';
  int32 value = in;
  // Stops at the first position: the higher digits have no room.
  for (int32 pos = sizeofout - 1; value != 0 && pos >= 0; --pos) {
    out[pos] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out;
}

tDate* tS0Date_to_tDate(const tS0Date* in, tDate* out) {
  CopyField(out->Jahr, in->Jahr);
  CopyField(out->Monat, in->Monat);
  CopyField(out->Tag, in->Tag);
  return out;
}

tS0Date* GetFormTM_tS0Date(const std::tm* in, tS0Date* out) {
  ClearRecord(*out);
  SetField(out->p1, ".");
  SetField(out->p2, ".");
  WriteNumber(out->Tag, in->tm_mday);
  WriteNumber(out->Monat, in->tm_mon + 1);
  // A year beyond the int32 range has no text anyway; the cast keeps the
  // arithmetic defined.
  WriteNumber(out->Jahr, static_cast<int32>(int64{in->tm_year} + kTmYearBase));
  return out;
}

tS0Time* GetFromTM_tS0Time(const std::tm* in, tS0Time* out) {
  ClearRecord(*out);
  SetField(out->p1, ":");
  SetField(out->p2, ":");
  WriteNumber(out->Stunden, in->tm_hour);
  WriteNumber(out->Minuten, in->tm_min);
  WriteNumber(out->Sekunden, in->tm_sec);
  return out;
}

int32 CompareDate_tm_tDate(const std::tm* today, const tDate* comp) {
  return Compare(ReadDate(*today), ReadDate(*comp));
}

int32 CompareDate_tDate_tDate(const tDate* now, const tDate* comp) {
  return Compare(ReadDate(*now), ReadDate(*comp));
}

int32 WhereAmIToday(const std::tm* today, const tDate* date_min, const tDate* date_max) {
  const int32 fmin = CompareDate_tm_tDate(today, date_min);
  const int32 fmax = CompareDate_tm_tDate(today, date_max);
  return Phase(fmin, fmax);
}

int32 WhereAmINow(const tDate* now, const tDate* date_min, const tDate* date_max) {
  const int32 fmin = CompareDate_tDate_tDate(now, date_min);
  const int32 fmax = CompareDate_tDate_tDate(now, date_max);
  return Phase(fmin, fmax);
}
