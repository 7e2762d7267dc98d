#include "rdmirva/service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "rdmirva/booking_date.h"
#include "rdmirva/dates.h"
#include "rdmirva/field.h"
#include "rdmirva/reader.h"
#include "rdmirva/return_codes.h"

namespace {

// The stamp, today's date and the phase stay right after January 2038.
static_assert(sizeof(std::time_t) >= sizeof(int64));
static_assert(sizeof(tMVEB{}._EBF.TODR) >= sizeof(std::time_t));

constexpr bool AllTextsFitRetCode() {
  for (const ReturnCodeInfo& info : kReturnCodes) {
    if (info.text != nullptr && std::string_view(info.text).size() + 1 != sizeof(tSBF::RetCode))
      return false;
  }
  return true;
}
static_assert(AllTextsFitRetCode());

// The steering-data file opened for reading, or nullptr; status receives
// what fstat says of it. Opened without blocking, so that a FIFO without
// a writer cannot hold the caller; only a regular file is taken (a
// directory opens as well on POSIX systems, but no read from it succeeds,
// and a FIFO, socket or device is no file of records).
std::FILE* OpenSteeringFile(const char* FileName, struct stat& status) {
  const int fd = open(FileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::FILE* fp = fdopen(fd, "rb");
  if (fp == nullptr) close(fd);
  return fp;
}

// The four digits of code, and its terminator when asked for; 441 and 401
// leave the fifth byte as it was.
void WriteRetCode(tSBF& SBF, int32 code, bool terminated) {
  const ReturnCodeInfo* info = FindReturnCode(code);
  std::memcpy(SBF.RetCode, info->text, terminated ? sizeof SBF.RetCode : sizeof SBF.RetCode - 1);
}

// Only in the dual phase does a national rate apply, and then only from the
// currency's accession date on.
void ZeroRates(tMVEB& eb, const tDate& booking, int32 fPhase) {
  const int32 count = std::min<int32>(eb.Ind_letzter_Eintr, kKursTabEntries);
  for (int32 i = 0; i < count; ++i) {
    tMVEBKuTa& entry = eb.Kurs_Tab[i];
    if (fPhase != 2 || CompareDate_tDate_tDate(&booking, &entry.Beitritts_Datum) > 0) {
      entry.Kurs = kZeroRate;
    }
  }
}

void SetPhaseFlags(tMVEB& eb, const tDate& booking, int32 fPhase) {
  tMVEBProj& proj = eb.Proj;
  switch (fPhase) {
    case 1:
      SetField(proj.Land_W, "J");
      SetField(proj.EURO, "N");
      SetField(proj.Geb_Euro, "N");
      eb.Ind_letzter_Eintr = 0;
      break;
    case 2:
      SetField(proj.Land_W, "J");
      SetField(proj.EURO, "J");
      // Byte order of the texts, unsigned, as the date fields are digits.
      if (std::memcmp(&booking, &proj.StichTag_Geb_Euro, sizeof(tDate)) >= 0) {
        SetField(proj.Geb_Euro, "J");
      } else {
        SetField(proj.Geb_Euro, "N");
      }
      break;
    default:
      SetField(proj.Land_W, "N");
      SetField(proj.EURO, "J");
      SetField(proj.Geb_Euro, "J");
      eb.Ind_letzter_Eintr = 0;
      break;
  }
}

// The zone file the C library reads when TZ is not set.
constexpr char kDefaultZoneFile[] = "/etc/localtime";

// What tzset looks at before it reads anything again: TZ, and without it
// the zone file's identity. Trivial, so that a thread's copy needs no
// destructor in whatever process loads the library.
struct ZoneSeen {
  bool tz_set = false;
  char tz[64] = {};  // TZ when it fits; a longer one is never remembered
  bool file_seen = false;
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified = {};
};

bool SameZone(const ZoneSeen& a, const ZoneSeen& b) {
  if (a.tz_set != b.tz_set) return false;
  if (a.tz_set) return std::strcmp(a.tz, b.tz) == 0;
  return a.file_seen == b.file_seen &&
         (!a.file_seen ||
          (a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec));
}

// Whether the zone could be seen well enough to be remembered.
bool SeeZone(ZoneSeen& zone) {
  const char* tz = std::getenv("TZ");
  zone.tz_set = tz != nullptr;
  if (zone.tz_set) {
    if (std::strlen(tz) >= sizeof zone.tz) return false;
    std::strcpy(zone.tz, tz);
    return true;
  }
  struct stat status;
  zone.file_seen = stat(kDefaultZoneFile, &status) == 0;
  if (zone.file_seen) {
    zone.device = status.st_dev;
    zone.inode = status.st_ino;
    zone.modified = status.st_mtim;
  }
  return true;
}

// localtime_r after tzset, so that a changed TZ counts as it would for
// localtime. tzset holds a lock of the whole process and, without TZ,
// looks at the zone file each time: threads that stamp many dates at once
// would queue there. So each thread remembers its last local time, which
// stands while the second and what tzset looks at are the same. Within the
// second the zone file is not looked at again (threads looking at one path
// at once queue in the kernel as well): a file replaced meanwhile counts
// from the next second on.
bool LocalTime(std::time_t time, std::tm& local) {
  struct Remembered {
    bool valid = false;
    std::time_t time = 0;
    ZoneSeen zone;
    std::tm local = {};
  };
  static thread_local Remembered last;
  if (last.valid && last.time == time && !last.zone.tz_set && std::getenv("TZ") == nullptr) {
    local = last.local;
    return true;
  }
  ZoneSeen zone;
  const bool seen = SeeZone(zone);
  if (seen && last.valid && last.time == time && SameZone(last.zone, zone)) {
    local = last.local;
    return true;
  }
  last.valid = false;
  tzset();
  if (localtime_r(&time, &local) == nullptr) return false;
  if (seen) {
    last.time = time;
    last.zone = zone;
    last.local = local;
    last.valid = true;
  }
  return true;
}

}  // namespace

std::time_t SystemTime() { return std::time(nullptr); }

const char* SteeringFileFromEnvironment() {
  // A defined variable wins, even an empty one.
  const char* FileName = std::getenv("MIRVA_STEUDAT");
  return FileName != nullptr ? FileName : "MIRVA.DAT";
}

int32 MV_LesenMirvaDaten(tMVSB* ptoMVSB, tDummy* ptoDummy, tMVEB* ptoMVEB) {
  return MV_LesenMirvaDatenMitUhr(ptoMVSB, ptoDummy, ptoMVEB, SystemTime);
}

int32 MV_LesenMirvaDatenMitUhr(tMVSB* ptoMVSB, tDummy* ptoDummy, tMVEB* ptoMVEB,
                               CalendarClock clock) {
  return MV_LesenMirvaDatenAusQuelle(ptoMVSB, ptoDummy, ptoMVEB,
                                     SteeringSource{SteeringFileFromEnvironment(), clock});
}

int32 MV_LesenMirvaDatenAusQuelle(tMVSB* ptoMVSB, tDummy*, tMVEB* ptoMVEB,
                                  const SteeringSource& source) {
  bool phased = false;
  const int32 rc = MV_LesenMirvaDatei(ptoMVSB, ptoMVEB, source.path, phased, nullptr);
  return phased ? MV_StempelnUndPhasen(ptoMVSB, ptoMVEB, source.clock, rc) : rc;
}

int32 MV_LesenMirvaDatei(tMVSB* ptoMVSB, tMVEB* ptoMVEB, const char* path, bool& phased,
                         struct stat* status) {
  phased = false;
  struct stat opened {};
  if (status != nullptr) *status = opened;
  if (ptoMVSB == nullptr || ptoMVEB == nullptr) return Rc00_AdresseFehlt;
  ClearRecord(*ptoMVEB);

  tSBF& SBF = ptoMVSB->SBF;
  if (std::memcmp(SBF.Version, "01", sizeof(SBF.Version) - 1) != 0) {
    WriteRetCode(SBF, Rc01_SBVersFalsch, false);
    return Rc01_SBVersFalsch;
  }
  if (SBF.ModulName[0] == ' ' || SBF.ModulName[0] == '\0') {
    WriteRetCode(SBF, Rc00_SBAbsFehlt, false);
    return Rc00_SBAbsFehlt;
  }

  std::FILE* fp = path == nullptr ? nullptr : OpenSteeringFile(path, opened);
  if (fp != nullptr && status != nullptr) *status = opened;
  // The reader closes the stream before this returns; a buffer of the
  // call spares the stream its allocation and its look at the file.
  char stream_buffer[kReadBufferSize];
  if (fp != nullptr) std::setvbuf(fp, stream_buffer, _IOFBF, sizeof stream_buffer);
  const int32 rc = fp == nullptr ? Rc03_DateiFehler : ReadPDFromFile(fp, ptoMVSB, ptoMVEB);
  switch (rc) {
    case Rc0000:
    case Rc01_ProjNichtGef:
      WriteRetCode(SBF, rc, true);
      break;
    case Rc01_EBVersFalsch:
    case Rc01_SpeicherFehler:
    case Rc03_DateiFehler:
      WriteRetCode(SBF, rc, true);
      return rc;
    default:
      break;
  }
  phased = true;
  return rc;
}

int32 MV_StempelnUndPhasen(tMVSB* ptoMVSB, tMVEB* ptoMVEB, CalendarClock clock, int32 rc) {
  if (ptoMVSB == nullptr || ptoMVEB == nullptr) return Rc00_AdresseFehlt;
  tSBF& SBF = ptoMVSB->SBF;
  const std::time_t lTime = (clock != nullptr ? clock : SystemTime)();
  std::tm p_sTime;
  if (lTime == static_cast<std::time_t>(-1) || !LocalTime(lTime, p_sTime)) {
    // Without the local time there is neither stamp nor phase; a block
    // without them must not pass for complete.
    ClearRecord(*ptoMVEB);
    WriteRetCode(SBF, Rc03_ZeitFehler, true);
    return Rc03_ZeitFehler;
  }

  auto& EBF = ptoMVEB->_EBF;
  GetFormTM_tS0Date(&p_sTime, &EBF.Datum_Ext);
  GetFromTM_tS0Time(&p_sTime, &EBF.Zeit_Ext);
  tS0Date_to_tDate(&EBF.Datum_Ext, &EBF.Datum_Int);
  EBF.TODR = lTime;

  tDate& Buch_Datum = ptoMVSB->_EIN.Buch_Datum;
  const tMVEBProj& proj = ptoMVEB->Proj;
  int32 fPhase = 0;
  if (NamesNoDate(Buch_Datum)) {
    fPhase = WhereAmIToday(&p_sTime, &proj.StichTag_Dual, &proj.StichTag_Euro);
    tS0Date_to_tDate(&EBF.Datum_Ext, &Buch_Datum);
  } else {
    fPhase = WhereAmINow(&Buch_Datum, &proj.StichTag_Dual, &proj.StichTag_Euro);
  }
  ZeroRates(*ptoMVEB, Buch_Datum, fPhase);
  SetPhaseFlags(*ptoMVEB, Buch_Datum, fPhase);
  return rc;
}
