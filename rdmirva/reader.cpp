#include "rdmirva/reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "rdmirva/count_text.h"
#include "rdmirva/field.h"
#include "rdmirva/file_records.h"
#include "rdmirva/return_codes.h"

namespace {

constexpr int32 kHeaderSize = sizeof(tpdfHeader);

// Every byte of the separator set becomes NUL, whichever position it has.
constexpr char kNoSeparators[8] = {};
static_assert(sizeof kNoSeparators >= kSeparatorSetSize);

// The selected record is taken out of the buffer as a whole tpdfFile.
static_assert(sizeof(tpdfFile) <= kReadBufferSize);

// The twelve rate characters fill Sign, Before and After; s2 lands in ONull.
static_assert(offsetof(taDez4p7, ONull) == sizeof(tpdfKuTa::Kurs_s4p7));
static_assert(sizeof(taDez4p7::ONull) == sizeof(split));

// The characters of a terminated text field; its terminator byte keeps
// what it held.
template <std::size_t N, std::size_t M>
void CopyCharacters(char (&dst)[N], const char (&src)[M]) {
  CopyPrefix<N - 1>(dst, src);
}

// All of dst from the start of a field at least as wide: the first
// character of a two-character code field.
template <std::size_t N, std::size_t M>
void CopyLeading(char (&dst)[N], const char (&src)[M]) {
  CopyPrefix<N>(dst, src);
}

// A text together with the separator byte behind it, which ends it.
template <std::size_t N>
void CopyWithEnd(char (&dst)[N], const char (&text)[N - 1], const split& end) {
  CopyPrefix<N - 1>(dst, text);
  dst[N - 1] = end[0];
}

template <std::size_t N>
void CopyDate(tDate& dst, const char (&src)[N]) {
  static_assert(N == sizeof(tDate));
  CopyIntoRecord(dst, src);
}

// Two blanks ask for whichever version comes first.
bool IsRequestedVersion(const char (&Version_EB)[3], const char (&Version)[2]) {
  static_assert(sizeof Version_EB > sizeof Version);
  return std::memcmp(Version_EB, "  ", sizeof Version) == 0 ||
         std::memcmp(Version_EB, Version, sizeof Version) == 0;
}

// The name's eight characters and the byte behind them, which is NUL when
// the entry's s1 begins with a separator character.
bool NameMatches(const char (&Anw_Name)[sizeof(tpdfProj::Anwendung) + 1], const tpdfProj& proj) {
  return std::memcmp(Anw_Name, proj.Anwendung, sizeof proj.Anwendung) == 0 &&
         Anw_Name[sizeof proj.Anwendung] == proj.s1[0];
}

void CopyRate(const tpdfKuTa& src, tMVEBKuTa& dst) {
  CopyCharacters(dst.Iso_Code, src.Iso_Code);
  CopyIntoRecord(dst.Kurs, src.Kurs_s4p7);
  CopyField(dst.Kurs.ONull, src.s2);
  CopyCharacters(dst.Whgs_Nr, src.Whgs_Nr);
  CopyCharacters(dst.Land_Schl, src.Land_Schl);
  CopyDate(dst.Beitritts_Datum, src.Beitritts_Datum);
  CopyLeading(dst.Anzahl_NKS, src.Anzahl_NKS);
}

void CopyRecordFields(const tpdfFile& src, tMVEB& dst) {
  CopyCharacters(dst._EBF.Version, src.header.Version);
  CopyCharacters(dst._EBF.Iso_Code_Euro, src.Iso_Code_Euro);
  CopyCharacters(dst._EBF.Iso_Code_Land_W, src.Iso_Code_Bw);
  CopyLeading(dst._EBF.Kurs_Notierung, src.Kurs_Notierung);
  CopyLeading(dst._EBF.CpuKz, src.CpuKz);
}

void CopyProject(const tpdfProj& src, tMVEBProj& dst) {
  CopyWithEnd(dst.Anwendung, src.Anwendung, src.s1);
  CopyLeading(dst.T_P_Mode, src.T_P_Mode);
  CopyField(dst.Pref_Test, src.Pref_Test);
  CopyField(dst.Pref_Prod, src.Pref_Prod);
  CopyWithEnd(dst.DB2_SubSys, src.DB2_SubSys, src.s5);
  CopyField(dst.Land_W, src.Land_W);
  CopyField(dst.EURO, src.EURO);
  CopyField(dst.ISIN, src.ISIN);
  CopyField(dst.Geb_Euro, src.Geb_Euro);
  CopyField(dst.HZK_Euro, src.HZK_Euro);
  CopyField(dst.Betr_Gr_Euro, src.Betr_Gr_Euro);
  CopyDate(dst.StichTag_Dual, src.StichTag_Dual);
  CopyDate(dst.StichTag_Euro, src.StichTag_Euro);
  CopyDate(dst.StichTag_Geb_Euro, src.StichTag_Geb_Euro);
}

// The size of the stream's file: from the file system when the stream has
// a regular file behind it (spares the seeks to the end and back), else by
// seeking to its end. -1 when it cannot be had.
int64 StreamSize(std::FILE* fp) {
  struct stat status;
  const int fd = fileno(fp);
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return status.st_size;
  std::fseek(fp, 0, SEEK_END);
  const int64 size = std::ftell(fp);
  std::fseek(fp, 0, SEEK_SET);
  return size;
}

}  // namespace

int32 MemReplaceChar(char* input, int32 Ninput, const char* token, const char* replace) {
  // What each byte value becomes and whether strchr finds it in token: at
  // the position of its first occurrence, NUL at the terminator's. One
  // table for the range instead of a search per byte, and no branch on the
  // bytes.
  char translated[UCHAR_MAX + 1];
  unsigned char found[UCHAR_MAX + 1] = {};
  for (int c = 0; c <= UCHAR_MAX; ++c) translated[c] = static_cast<char>(c);
  const std::size_t length = std::strlen(token);
  for (std::size_t p = length; p-- > 0;) {
    const auto c = static_cast<unsigned char>(token[p]);
    translated[c] = replace[p];
    found[c] = 1;
  }
  translated[0] = replace[length];
  found[0] = 1;

  int32 n_replace = 0;
  for (int32 i = 0; i < Ninput; ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    input[i] = translated[c];
    n_replace += found[c];
  }
  return n_replace;
}

void SeparatorSet(const split& s1, char (&set)[kSeparatorSetSize]) {
  CopyPrefix<sizeof(split)>(set, s1);
  set[sizeof(split)] = '\r';
  set[sizeof(split) + 1] = '\n';
  set[sizeof(split) + 2] = '\0';
}

int32 TranslateSeparators(char* body, int32 length, const char (&set)[kSeparatorSetSize]) {
  return MemReplaceChar(body, length, set, kNoSeparators);
}

int32 ReadPDFromFile(std::FILE* fp, const tMVSB* ptoMVSB, tMVEB* ptoMVEB) {
  int32 rc = Rc0000;
  if (ptoMVSB == nullptr || ptoMVEB == nullptr || fp == nullptr) return Rc00_AdresseFehlt;

  // Cleared, so that the fields of a record behind the bytes read hold NUL.
  char buf[kReadBufferSize] = {};
  char token[kSeparatorSetSize] = {};

  int64 fileLEN = StreamSize(fp);
  // Behind the prefix: read over it from the start rather than seeking to
  // byte 10, which the stream would serve with a read of its own.
  char prefix[kFilePrefixLength];
  std::fseek(fp, 0, SEEK_SET);
  if (std::fread(prefix, 1, sizeof prefix, fp) != sizeof prefix) fileLEN = 0;
  fileLEN -= static_cast<int64>(kFilePrefixLength);

  int32 dataLEN = 0;
  int32 dataREAD = 0;
  bool selected = false;
  while (fileLEN >= kHeaderSize) {
    dataREAD = std::fread(buf, kHeaderSize, 1, fp) == 1 ? kHeaderSize : 0;
    // Bytes of a header cut short would be taken for a record.
    if (dataREAD != kHeaderSize) break;

    tpdfHeader header;
    std::memcpy(&header, buf, sizeof header);
    SeparatorSet(header.s1, token);
    std::memset(buf + offsetof(tpdfHeader, s1), 0, sizeof(split));  // ends recLEN
    dataLEN = ParseCount(buf + offsetof(tpdfHeader, recLEN), buf + kHeaderSize);
    // No record is shorter than its header; with 0 the walk would stand
    // still, with less it would run backwards.
    if (dataLEN < kHeaderSize) break;

    if (IsRequestedVersion(ptoMVSB->_EIN.Version_EB, header.Version)) {
      selected = true;
      break;
    }
    std::fseek(fp, dataLEN - dataREAD, SEEK_CUR);
    fileLEN -= dataLEN;
    std::memset(buf, 0, kHeaderSize);
  }
  if (!selected) {
    std::fclose(fp);
    return Rc01_EBVersFalsch;
  }

  // The rest in one read, as far as the buffer holds it.
  const int32 rest = std::min(dataLEN - dataREAD, kReadBufferSize - kHeaderSize);
  dataREAD = static_cast<int32>(std::fread(buf + kHeaderSize, 1, rest, fp));
  const std::size_t bytesRead = static_cast<std::size_t>(kHeaderSize + dataREAD);

  TranslateSeparators(buf + kHeaderSize, dataREAD, token);

  std::memset(buf + offsetof(tpdfHeader, s3), 0, sizeof(split));  // ends nProjs
  const int32 nPROJ = ParseCount(buf + offsetof(tpdfHeader, nProjs), buf + kHeaderSize);

  tpdfFile record;
  std::memcpy(&record, buf, sizeof record);

  tpdfProj chosen = record.Projs[0];
  int32 fFound = 0;
  for (int32 j = 0; j < nPROJ; ++j) {
    const std::size_t begin = kProjsOffset + static_cast<std::size_t>(j) * sizeof(tpdfProj);
    // An entry the read did not deliver whole is not there, nor any behind it.
    if (begin + sizeof(tpdfProj) > bytesRead) break;
    tpdfProj proj;
    std::memcpy(&proj, buf + begin, sizeof proj);
    if (NameMatches(ptoMVSB->_EIN.Anw_Name, proj)) {
      chosen = proj;
      fFound = 1;
      break;
    }
  }
  if (fFound == 0) rc = Rc01_ProjNichtGef;

  // The count may run on into the fields behind it when s6 holds no
  // separator; it is capped at the 50 entries both tables have.
  int32 nKursTab = ParseCount(buf + offsetof(tpdfFile, Ind_letzter_Eintr), buf + kReadBufferSize);
  nKursTab = std::min<int32>(nKursTab, kKursTabEntries);
  ptoMVEB->Ind_letzter_Eintr = nKursTab;
  for (int32 k = 0; k < nKursTab; ++k) CopyRate(record.KursTab[k], ptoMVEB->Kurs_Tab[k]);
  CopyRecordFields(record, *ptoMVEB);
  CopyProject(chosen, ptoMVEB->Proj);

  std::fclose(fp);
  return rc;
}
