// The fields of the file records as tables of name, offset and width, in
// the order of the format, with the part each field plays for the reader.
// The check and the readable dump walk these instead of repeating offsets.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "rdmirva/file_records.h"

namespace steerfile {

enum class FieldRole {
  kData,       // taken by the reader; a separator character inside cuts it
  kReserved,   // not interpreted by anyone
  kSeparator,  // a two-byte separator field
};

struct FieldInfo {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
  FieldRole role;
};

#define STEERFILE_FIELD(Record, field, role) \
  FieldInfo { #field, offsetof(Record, field), sizeof(Record::field), FieldRole::role }

inline constexpr std::array kHeaderFields = {
    STEERFILE_FIELD(tpdfHeader, recLEN, kData),    STEERFILE_FIELD(tpdfHeader, s1, kSeparator),
    STEERFILE_FIELD(tpdfHeader, Version, kData),   STEERFILE_FIELD(tpdfHeader, s2, kSeparator),
    STEERFILE_FIELD(tpdfHeader, nProjs, kData),    STEERFILE_FIELD(tpdfHeader, s3, kSeparator),
    STEERFILE_FIELD(tpdfHeader, fLast, kReserved), STEERFILE_FIELD(tpdfHeader, s4, kSeparator),
};

// The record's own fields between the header and the rate table.
inline constexpr std::array kRecordFields = {
    STEERFILE_FIELD(tpdfFile, Iso_Code_Euro, kData),
    STEERFILE_FIELD(tpdfFile, s1, kSeparator),
    STEERFILE_FIELD(tpdfFile, Iso_Code_Bw, kData),
    STEERFILE_FIELD(tpdfFile, s2, kSeparator),
    STEERFILE_FIELD(tpdfFile, Kurs_Notierung, kData),
    STEERFILE_FIELD(tpdfFile, s3, kSeparator),
    STEERFILE_FIELD(tpdfFile, CpuKz, kData),
    STEERFILE_FIELD(tpdfFile, s4, kSeparator),
    STEERFILE_FIELD(tpdfFile, Reserve, kReserved),
    STEERFILE_FIELD(tpdfFile, s5, kSeparator),
    STEERFILE_FIELD(tpdfFile, Ind_letzter_Eintr, kData),
    STEERFILE_FIELD(tpdfFile, s6, kSeparator),
};

inline constexpr std::array kRateFields = {
    STEERFILE_FIELD(tpdfKuTa, Iso_Code, kData),        STEERFILE_FIELD(tpdfKuTa, s1, kSeparator),
    STEERFILE_FIELD(tpdfKuTa, Kurs_s4p7, kData),       STEERFILE_FIELD(tpdfKuTa, s2, kSeparator),
    STEERFILE_FIELD(tpdfKuTa, Whgs_Nr, kData),         STEERFILE_FIELD(tpdfKuTa, s3, kSeparator),
    STEERFILE_FIELD(tpdfKuTa, Land_Schl, kData),       STEERFILE_FIELD(tpdfKuTa, s4, kSeparator),
    STEERFILE_FIELD(tpdfKuTa, Beitritts_Datum, kData), STEERFILE_FIELD(tpdfKuTa, s5, kSeparator),
    STEERFILE_FIELD(tpdfKuTa, Anzahl_NKS, kData),      STEERFILE_FIELD(tpdfKuTa, s6, kSeparator),
    STEERFILE_FIELD(tpdfKuTa, Reserve, kReserved),     STEERFILE_FIELD(tpdfKuTa, s7, kSeparator),
};

inline constexpr std::array kProjectFields = {
    STEERFILE_FIELD(tpdfProj, Anwendung, kData),
    STEERFILE_FIELD(tpdfProj, s1, kSeparator),
    STEERFILE_FIELD(tpdfProj, T_P_Mode, kData),
    STEERFILE_FIELD(tpdfProj, s2, kSeparator),
    STEERFILE_FIELD(tpdfProj, Pref_Test, kData),
    STEERFILE_FIELD(tpdfProj, s3, kSeparator),
    STEERFILE_FIELD(tpdfProj, Pref_Prod, kData),
    STEERFILE_FIELD(tpdfProj, s4, kSeparator),
    STEERFILE_FIELD(tpdfProj, DB2_SubSys, kData),
    STEERFILE_FIELD(tpdfProj, s5, kSeparator),
    STEERFILE_FIELD(tpdfProj, Land_W, kData),
    STEERFILE_FIELD(tpdfProj, EURO, kData),
    STEERFILE_FIELD(tpdfProj, ISIN, kData),
    STEERFILE_FIELD(tpdfProj, Geb_Euro, kData),
    STEERFILE_FIELD(tpdfProj, HZK_Euro, kData),
    STEERFILE_FIELD(tpdfProj, Betr_Gr_Euro, kData),
    STEERFILE_FIELD(tpdfProj, Mode_Res_1, kReserved),
    STEERFILE_FIELD(tpdfProj, Mode_Res_2, kReserved),
    STEERFILE_FIELD(tpdfProj, Mode_Res_3, kReserved),
    STEERFILE_FIELD(tpdfProj, Mode_Res_4, kReserved),
    STEERFILE_FIELD(tpdfProj, s6, kSeparator),
    STEERFILE_FIELD(tpdfProj, StichTag_Dual, kData),
    STEERFILE_FIELD(tpdfProj, s7, kSeparator),
    STEERFILE_FIELD(tpdfProj, StichTag_Euro, kData),
    STEERFILE_FIELD(tpdfProj, s8, kSeparator),
    STEERFILE_FIELD(tpdfProj, StichTag_Geb_Euro, kData),
    STEERFILE_FIELD(tpdfProj, s9, kSeparator),
    STEERFILE_FIELD(tpdfProj, Reserve, kReserved),
    STEERFILE_FIELD(tpdfProj, s10, kSeparator),
};

#undef STEERFILE_FIELD

// The fields follow each other without gaps from `begin` and fill `end`.
constexpr bool CoversWithoutGaps(std::span<const FieldInfo> fields, std::size_t begin,
                                 std::size_t end) {
  std::size_t at = begin;
  for (const FieldInfo& field : fields) {
    if (field.offset != at) return false;
    at += field.width;
  }
  return at == end;
}

static_assert(CoversWithoutGaps(kHeaderFields, 0, sizeof(tpdfHeader)));
static_assert(CoversWithoutGaps(kRecordFields, sizeof(tpdfHeader), offsetof(tpdfFile, KursTab)));
static_assert(CoversWithoutGaps(kRateFields, 0, sizeof(tpdfKuTa)));
static_assert(CoversWithoutGaps(kProjectFields, 0, sizeof(tpdfProj)));

// The entry of a table by name; the names are the ones above.
constexpr const FieldInfo& FieldNamed(std::span<const FieldInfo> fields, std::string_view name) {
  for (const FieldInfo& field : fields) {
    if (field.name == name) return field;
  }
  return fields.front();
}

}  // namespace steerfile
