// ReadPDFromFile on any bytes, read through an in-memory stream. The input
// is the request, two bytes of record version and the nine bytes of the
// application name, followed by the bytes of the file.
//
// Properties: the result is 0, 442 or 443; on 442 the result block is
// untouched; on 0 and 443 a record of the requested version was there and
// was copied, the project's name is the requested one on 0, the rate count
// is at most 50, and the bytes the reader never writes keep what they held.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "rdmirva/file_records.h"
#include "rdmirva/reader.h"
#include "rdmirva/records.h"
#include "rdmirva/return_codes.h"

namespace {

// What every byte of the result block holds before the read, so that any
// byte the reader writes is told from one it leaves alone.
constexpr unsigned char kUntouched = 0xA5;

constexpr std::size_t kVersionBytes = sizeof(tpdfHeader::Version);
constexpr std::size_t kNameBytes = sizeof(tMVSB{}._EIN.Anw_Name);
constexpr std::size_t kRequestBytes = kVersionBytes + kNameBytes;

// The smallest file that holds a header behind its prefix.
constexpr std::size_t kSmallestRecordFile = kFilePrefixLength + sizeof(tpdfHeader);

template <typename T>
bool Untouched(const T& field) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&field);
  return std::all_of(bytes, bytes + sizeof field, [](unsigned char b) { return b == kUntouched; });
}

// The last byte of a text field, which holds the terminator the reader
// leaves to whoever cleared the block.
template <std::size_t N>
bool TerminatorUntouched(const char (&field)[N]) {
  return static_cast<unsigned char>(field[N - 1]) == kUntouched;
}

// The fields of the block the reader never writes, whatever it selected.
void CheckUnwrittenFields(const tMVEB& eb) {
  FUZZ_CHECK(Untouched(eb._EBF.Datum_Ext));
  FUZZ_CHECK(Untouched(eb._EBF.Datum_Int));
  FUZZ_CHECK(Untouched(eb._EBF.Zeit_Ext));
  FUZZ_CHECK(Untouched(eb._EBF.TODR));
  FUZZ_CHECK(Untouched(eb._EBF.Reserve));
  FUZZ_CHECK(TerminatorUntouched(eb._EBF.Version));
  FUZZ_CHECK(TerminatorUntouched(eb._EBF.Iso_Code_Euro));
  FUZZ_CHECK(TerminatorUntouched(eb._EBF.Iso_Code_Land_W));
  FUZZ_CHECK(Untouched(eb.Proj.Mode_Res_1) && Untouched(eb.Proj.Mode_Res_2) &&
             Untouched(eb.Proj.Mode_Res_3) && Untouched(eb.Proj.Mode_Res_4));
  FUZZ_CHECK(Untouched(eb.Proj.Reserve));

  FUZZ_CHECK(eb.Ind_letzter_Eintr <= kKursTabEntries);
  const int copied = std::max(eb.Ind_letzter_Eintr, 0);
  for (int k = 0; k < kKursTabEntries; ++k) {
    const tMVEBKuTa& entry = eb.Kurs_Tab[k];
    if (k >= copied) {
      FUZZ_CHECK(Untouched(entry));
      continue;
    }
    FUZZ_CHECK(TerminatorUntouched(entry.Iso_Code));
    FUZZ_CHECK(TerminatorUntouched(entry.Whgs_Nr));
    FUZZ_CHECK(TerminatorUntouched(entry.Land_Schl));
    FUZZ_CHECK(Untouched(entry.Reserve));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kRequestBytes) return 0;

  tMVSB request;
  std::memset(&request, 0, sizeof request);
  std::memcpy(request._EIN.Version_EB, data, kVersionBytes);
  std::memcpy(request._EIN.Anw_Name, data + kVersionBytes, kNameBytes);
  const bool anyVersion = std::memcmp(request._EIN.Version_EB, "  ", kVersionBytes) == 0;

  // fmemopen wants a writable buffer even for reading.
  std::vector<char> file(data + kRequestBytes, data + size);
  std::FILE* fp = fmemopen(file.data(), file.size(), "rb");
  FUZZ_CHECK(fp != nullptr);

  tMVEB eb;
  std::memset(&eb, kUntouched, sizeof eb);
  // The reader closes the stream; one left open shows up as a leak.
  const int32 rc = ReadPDFromFile(fp, &request, &eb);

  FUZZ_CHECK(rc == Rc0000 || rc == Rc01_EBVersFalsch || rc == Rc01_ProjNichtGef);
  if (rc == Rc01_EBVersFalsch) {
    FUZZ_CHECK(Untouched(eb));
    return 0;
  }

  // A record was selected: there was a header behind the prefix, and the
  // copied version is the requested one (with "  ", the first record's).
  FUZZ_CHECK(file.size() >= kSmallestRecordFile);
  const char* selectedVersion =
      anyVersion ? file.data() + kFilePrefixLength + offsetof(tpdfHeader, Version)
                 : request._EIN.Version_EB;
  FUZZ_CHECK(std::memcmp(eb._EBF.Version, selectedVersion, kVersionBytes) == 0);
  if (rc == Rc0000) {
    FUZZ_CHECK(std::memcmp(eb.Proj.Anwendung, request._EIN.Anw_Name, kNameBytes) == 0);
  }
  CheckUnwrittenFields(eb);
  return 0;
}
