// Byte moves on fixed-width fields. The width always comes from the array
// type, so a copy between fields of different widths does not compile.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

template <std::size_t N>
constexpr std::size_t FieldWidth(const char (&)[N]) {
  return N;
}

// Copies a whole field into a field of the same width.
template <std::size_t N>
void CopyField(char (&dst)[N], const char (&src)[N]) {
  std::memcpy(dst, src, N);
}

// Copies the first Count bytes of src into the start of dst.
template <std::size_t Count, std::size_t N, std::size_t M>
void CopyPrefix(char (&dst)[N], const char (&src)[M]) {
  static_assert(Count <= N && Count <= M);
  std::memcpy(dst, src, Count);
}

// Writes a literal into a field. With its terminator when it fits (the
// literal "01" into a 3-byte field), without it when the literal's
// characters fill the field exactly (eight blanks into an 8-byte field).
template <std::size_t N, std::size_t M>
void SetField(char (&dst)[N], const char (&literal)[M]) {
  static_assert(M - 1 <= N, "literal wider than the field");
  std::memcpy(dst, literal, M <= N ? M : N);
}

// Copies a field into the first N bytes of a record: a date field into a
// tDate, or the rate characters into the fields of a taDez4p7 they span.
template <std::size_t N, typename Record>
void CopyIntoRecord(Record& dst, const char (&src)[N]) {
  static_assert(std::is_trivially_copyable_v<Record> && N <= sizeof(Record));
  std::memcpy(&dst, src, N);
}

template <typename Record>
void ClearRecord(Record& record) {
  std::memset(&record, 0, sizeof record);
}
