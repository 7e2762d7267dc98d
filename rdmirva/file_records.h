// Records of the steering-data file: a 10-byte prefix, then records of a
// 24-byte header, the record's own fields, a 50-entry rate table and the
// project entries. Every field is fixed-width text; each data field is
// followed by a two-byte separator field.
#pragma once

#include <cstddef>
#include <type_traits>

#include "rdmirva/records.h"
#include "rdmirva/types.h"

// Bytes in front of the first record; not interpreted.
inline constexpr std::size_t kFilePrefixLength = 10;

// Header at the start of every record.
typedef struct _pd_file_header {
  char recLEN[8];  // length of the whole record, header included; decimal text
  split s1;        // the record's separator pair
  char Version[2];
  split s2;
  char nProjs[4];  // number of project entries; decimal text
  split s3;
  char fLast[2];  // not interpreted
  split s4;
} tpdfHeader;

// One entry of the record's rate table.
typedef struct _pd_file_kurstab {
  char Iso_Code[4];
  split s1;
  char Kurs_s4p7[12];  // sign, four digits, seven digits: a taDez4p7 without its NULs
  split s2;            // becomes the two terminating bytes of the rate
  char Whgs_Nr[4];
  split s3;
  char Land_Schl[4];
  split s4;
  char Beitritts_Datum[8];
  split s5;
  char Anzahl_NKS[2];
  split s6;
  char Reserve[16];
  split s7;
} tpdfKuTa;

// One project (application) entry.
typedef struct _pd_file_proj {
  char Anwendung[8];
  split s1;  // its first byte ends the name
  char T_P_Mode[2];
  split s2;
  char Pref_Test[18];
  split s3;
  char Pref_Prod[18];
  split s4;
  char DB2_SubSys[4];
  split s5;  // its first byte ends DB2_SubSys
  char Land_W[1];
  char EURO[1];
  char ISIN[1];
  char Geb_Euro[1];
  char HZK_Euro[1];
  char Betr_Gr_Euro[1];
  char Mode_Res_1[1];
  char Mode_Res_2[1];
  char Mode_Res_3[1];
  char Mode_Res_4[1];
  split s6;
  char StichTag_Dual[8];
  split s7;
  char StichTag_Euro[8];
  split s8;
  char StichTag_Geb_Euro[8];
  split s9;
  char Reserve[32];
  split s10;
} tpdfProj;

// A record holding one project entry. Further entries follow the first
// one directly; recLEN alone says where the next record begins.
typedef struct _pd_file_mirvadaten {
  tpdfHeader header;
  char Iso_Code_Euro[4];
  split s1;
  char Iso_Code_Bw[4];
  split s2;
  char Kurs_Notierung[2];
  split s3;
  char CpuKz[2];
  split s4;
  char Reserve[32];
  split s5;
  char Ind_letzter_Eintr[2];  // rate entries in use; decimal text
  split s6;
  tpdfKuTa KursTab[kKursTabEntries];
  tpdfProj Projs[1];
} tpdfFile;

// Where project entry j of a record begins: kProjsOffset + j * sizeof(tpdfProj).
inline constexpr std::size_t kProjsOffset = offsetof(tpdfFile, Projs);

// The widths and offsets are the file format; nothing may pad them.
static_assert(sizeof(split) == 2);

static_assert(sizeof(tpdfHeader) == 24);
static_assert(offsetof(tpdfHeader, recLEN) == 0);
static_assert(offsetof(tpdfHeader, s1) == 8);
static_assert(offsetof(tpdfHeader, Version) == 10);
static_assert(offsetof(tpdfHeader, s2) == 12);
static_assert(offsetof(tpdfHeader, nProjs) == 14);
static_assert(offsetof(tpdfHeader, s3) == 18);
static_assert(offsetof(tpdfHeader, fLast) == 20);
static_assert(offsetof(tpdfHeader, s4) == 22);

static_assert(sizeof(tpdfKuTa) == 64);
static_assert(offsetof(tpdfKuTa, Iso_Code) == 0);
static_assert(offsetof(tpdfKuTa, s1) == 4);
static_assert(offsetof(tpdfKuTa, Kurs_s4p7) == 6);
static_assert(offsetof(tpdfKuTa, s2) == 18);
static_assert(offsetof(tpdfKuTa, Whgs_Nr) == 20);
static_assert(offsetof(tpdfKuTa, s3) == 24);
static_assert(offsetof(tpdfKuTa, Land_Schl) == 26);
static_assert(offsetof(tpdfKuTa, s4) == 30);
static_assert(offsetof(tpdfKuTa, Beitritts_Datum) == 32);
static_assert(offsetof(tpdfKuTa, s5) == 40);
static_assert(offsetof(tpdfKuTa, Anzahl_NKS) == 42);
static_assert(offsetof(tpdfKuTa, s6) == 44);
static_assert(offsetof(tpdfKuTa, Reserve) == 46);
static_assert(offsetof(tpdfKuTa, s7) == 62);

static_assert(sizeof(tpdfProj) == 136);
static_assert(offsetof(tpdfProj, Anwendung) == 0);
static_assert(offsetof(tpdfProj, s1) == 8);
static_assert(offsetof(tpdfProj, T_P_Mode) == 10);
static_assert(offsetof(tpdfProj, s2) == 12);
static_assert(offsetof(tpdfProj, Pref_Test) == 14);
static_assert(offsetof(tpdfProj, s3) == 32);
static_assert(offsetof(tpdfProj, Pref_Prod) == 34);
static_assert(offsetof(tpdfProj, s4) == 52);
static_assert(offsetof(tpdfProj, DB2_SubSys) == 54);
static_assert(offsetof(tpdfProj, s5) == 58);
static_assert(offsetof(tpdfProj, Land_W) == 60);
static_assert(offsetof(tpdfProj, EURO) == 61);
static_assert(offsetof(tpdfProj, ISIN) == 62);
static_assert(offsetof(tpdfProj, Geb_Euro) == 63);
static_assert(offsetof(tpdfProj, HZK_Euro) == 64);
static_assert(offsetof(tpdfProj, Betr_Gr_Euro) == 65);
static_assert(offsetof(tpdfProj, Mode_Res_1) == 66);
static_assert(offsetof(tpdfProj, Mode_Res_2) == 67);
static_assert(offsetof(tpdfProj, Mode_Res_3) == 68);
static_assert(offsetof(tpdfProj, Mode_Res_4) == 69);
static_assert(offsetof(tpdfProj, s6) == 70);
static_assert(offsetof(tpdfProj, StichTag_Dual) == 72);
static_assert(offsetof(tpdfProj, s7) == 80);
static_assert(offsetof(tpdfProj, StichTag_Euro) == 82);
static_assert(offsetof(tpdfProj, s8) == 90);
static_assert(offsetof(tpdfProj, StichTag_Geb_Euro) == 92);
static_assert(offsetof(tpdfProj, s9) == 100);
static_assert(offsetof(tpdfProj, Reserve) == 102);
static_assert(offsetof(tpdfProj, s10) == 134);

static_assert(sizeof(tpdfFile) == 3418);
static_assert(offsetof(tpdfFile, header) == 0);
static_assert(offsetof(tpdfFile, Iso_Code_Euro) == 24);
static_assert(offsetof(tpdfFile, s1) == 28);
static_assert(offsetof(tpdfFile, Iso_Code_Bw) == 30);
static_assert(offsetof(tpdfFile, s2) == 34);
static_assert(offsetof(tpdfFile, Kurs_Notierung) == 36);
static_assert(offsetof(tpdfFile, s3) == 38);
static_assert(offsetof(tpdfFile, CpuKz) == 40);
static_assert(offsetof(tpdfFile, s4) == 42);
static_assert(offsetof(tpdfFile, Reserve) == 44);
static_assert(offsetof(tpdfFile, s5) == 76);
static_assert(offsetof(tpdfFile, Ind_letzter_Eintr) == 78);
static_assert(offsetof(tpdfFile, s6) == 80);
static_assert(offsetof(tpdfFile, KursTab) == 82);
static_assert(sizeof(tpdfFile::KursTab) == 3200);
static_assert(kProjsOffset == 3282);

static_assert(std::is_trivially_copyable_v<tpdfHeader>);
static_assert(std::is_trivially_copyable_v<tpdfKuTa>);
static_assert(std::is_trivially_copyable_v<tpdfProj>);
static_assert(std::is_trivially_copyable_v<tpdfFile>);
