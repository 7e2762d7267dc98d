// The records of a steering-data file as the reader walks to them, and each
// record's bytes both as stored and as the reader sees them once it has
// selected the record (separator characters turned into NULs).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "rdmirva/file_records.h"
#include "rdmirva/types.h"

namespace steerfile {

struct RecordSpan {
  int number = 0;           // 1 for the first record of the file
  std::size_t offset = 0;   // of the record's header in the file
  int32 recLEN = 0;         // as the reader reads it
  std::size_t present = 0;  // bytes of the record in the file (fewer than recLEN at its end)
};

enum class WalkEnd {
  kEndOfFile,          // fewer bytes than a header are left
  kRecLenBelowHeader,  // the last record's recLEN is below the header size
  kPastEndOfFile,      // the last record's recLEN reaches past the end of the file
};

struct FileWalk {
  std::vector<RecordSpan> records;
  WalkEnd end = WalkEnd::kEndOfFile;
  std::size_t rest_offset = 0;  // the bytes behind the walk: at the end of kEndOfFile
  std::size_t rest = 0;
};

// Walks the records from behind the prefix, each recLEN bytes after the
// previous one, while a header fits: the records the reader can reach.
FileWalk WalkRecords(std::string_view file);

struct RecordImage {
  // The record's bytes, zeros behind the ones present; at least as long
  // as the reader's buffer and a one-project record.
  std::vector<char> raw;
  // The same after the reader's translation: recLEN and nProjs ended,
  // every separator character behind the header turned into NUL.
  std::vector<char> translated;
  std::size_t present = 0;
  // Bytes the reader takes into its buffer: the present ones, at most its
  // buffer.
  std::size_t read = 0;
  // The characters the reader turns into NUL: the header's s1, carriage
  // return and line feed, up to the first NUL among them.
  std::string separators;
  int32 nProjs = 0;    // as the reader reads it
  int32 nKursTab = 0;  // Ind_letzter_Eintr as the reader reads it, before any cap

  template <typename FileRecord>
  FileRecord Raw(std::size_t offset) const {
    return At<FileRecord>(raw, offset);
  }
  template <typename FileRecord>
  FileRecord Translated(std::size_t offset) const {
    return At<FileRecord>(translated, offset);
  }
  bool Present(std::size_t offset, std::size_t width) const { return offset + width <= present; }
  bool IsSeparator(char c) const { return c != '\0' && separators.find(c) != std::string::npos; }

 private:
  template <typename FileRecord>
  static FileRecord At(const std::vector<char>& bytes, std::size_t offset) {
    FileRecord record;
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return record;
  }
};

RecordImage ImageOf(std::string_view file, const RecordSpan& span);

// Where rate entry k and project entry j begin in their record.
constexpr std::size_t RateOffset(std::size_t k) {
  return offsetof(tpdfFile, KursTab) + k * sizeof(tpdfKuTa);
}
constexpr std::size_t ProjectOffset(std::size_t j) { return kProjsOffset + j * sizeof(tpdfProj); }

// The project entries whose bytes are all present, whatever nProjs says.
std::size_t ProjectsPresent(const RecordImage& image);

}  // namespace steerfile
