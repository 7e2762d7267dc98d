// In-memory records exchanged between the conversion entry and the
// steering-data service: date and rate texts, the service block, the
// placeholder block and the result block.
//
// Every field is a fixed-width character field (the two integers of the
// result block aside). Texts with a terminator byte hold it inside their
// width; digit fields and dates have none.
#pragma once

#include <cstddef>
#include <type_traits>

#include "rdmirva/types.h"

// Date YYYYMMDD, no terminator. Byte-wise order is calendar order.
typedef struct _pckdate {
  char Jahr[4];
  char Monat[2];
  char Tag[2];
} tDate;

// Display date DD.MM.YYYY and two NULs.
typedef struct _unpckdate {
  char Tag[2];
  char p1[1];
  char Monat[2];
  char p2[1];
  char Jahr[4];
  char ONull[2];
} tS0Date;

// Display time HH:MM:SS and two NULs.
typedef struct _unpcktime {
  char Stunden[2];
  char p1[1];
  char Minuten[2];
  char p2[1];
  char Sekunden[2];
  char ONull[2];
} tS0Time;

// Rate: sign, four integer digits, seven fraction digits, two NULs. The
// twelve characters read as an integer; the rate is that integer / 10^7.
typedef struct _dez4p7 {
  char Sign[1];
  char Before[4];
  char After[7];
  char ONull[2];
} taDez4p7;

// Standard service header.
typedef struct _sbf {
  char Version[3];
  char Fkt_Gruppe[5];
  char Fkt_Einzel[5];
  char Funk_Erw[9];
  char RetCode[5];
  char Ret_Erw[9];
  char ModulName[9];
  char Reserve[8];
} tSBF;

// Service block: the request.
typedef struct _mvsb {
  tSBF SBF;
  struct {
    char Version_EB[3];
    char Anw_Name[9];
    tDate Buch_Datum;
    char Reserve[10];
  } _EIN;
} tMVSB;

// Placeholder block; travels with every request, never read or written.
typedef struct _dds {
  char Nix[4];
} tDummy;

// One entry of the result block's rate table.
typedef struct _mvebkurstab {
  char Iso_Code[4];
  taDez4p7 Kurs;
  char Whgs_Nr[4];
  char Land_Schl[4];
  tDate Beitritts_Datum;
  char Anzahl_NKS[1];
  char Reserve[16];
} tMVEBKuTa;

// Settings of the selected application. The reader moves the six flags
// from Land_W to Betr_Gr_Euro, and the three key dates, as one run each.
typedef struct _mvebProj {
  char Anwendung[9];
  char T_P_Mode[1];
  char Pref_Test[18];
  char Pref_Prod[18];
  char DB2_SubSys[5];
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
  tDate StichTag_Dual;
  tDate StichTag_Euro;
  tDate StichTag_Geb_Euro;
  char Reserve[32];
} tMVEBProj;

inline constexpr int kKursTabEntries = 50;

// Result block: the steering data of one booking date.
typedef struct _mveb {
  struct {
    char Version[3];
    tS0Date Datum_Ext;
    tDate Datum_Int;
    tS0Time Zeit_Ext;
    // Seconds since 1970-01-01 00:00:00 UTC; 64 bits so that it holds
    // moments after January 2038.
    int64 TODR;
    char Iso_Code_Euro[4];
    char Iso_Code_Land_W[4];
    char Kurs_Notierung[1];
    char CpuKz[1];
    char Reserve[32];
  } _EBF;
  int32 Ind_letzter_Eintr;
  tMVEBKuTa Kurs_Tab[kKursTabEntries];
  tMVEBProj Proj;
} tMVEB;

// Text records have exactly their documented widths.
static_assert(sizeof(tDate) == 8);
static_assert(sizeof(tS0Date) == 12);
static_assert(sizeof(tS0Time) == 10);
static_assert(sizeof(taDez4p7) == 14);
static_assert(sizeof(tSBF) == 53);
static_assert(sizeof(tMVSB) == 53 + 30);
static_assert(sizeof(tDummy) == 4);
static_assert(sizeof(tMVEBKuTa) == 51);
static_assert(sizeof(tMVEBProj) == 117);

// The runs the reader moves in one copy must be contiguous.
static_assert(offsetof(tMVEBProj, EURO) == offsetof(tMVEBProj, Land_W) + 1);
static_assert(offsetof(tMVEBProj, ISIN) == offsetof(tMVEBProj, Land_W) + 2);
static_assert(offsetof(tMVEBProj, Geb_Euro) == offsetof(tMVEBProj, Land_W) + 3);
static_assert(offsetof(tMVEBProj, HZK_Euro) == offsetof(tMVEBProj, Land_W) + 4);
static_assert(offsetof(tMVEBProj, Betr_Gr_Euro) == offsetof(tMVEBProj, Land_W) + 5);
static_assert(offsetof(tMVEBProj, StichTag_Euro) ==
              offsetof(tMVEBProj, StichTag_Dual) + sizeof(tDate));
static_assert(offsetof(tMVEBProj, StichTag_Geb_Euro) ==
              offsetof(tMVEBProj, StichTag_Euro) + sizeof(tDate));

static_assert(std::is_trivially_copyable_v<tMVEB>);
static_assert(std::is_trivially_copyable_v<tMVSB>);
