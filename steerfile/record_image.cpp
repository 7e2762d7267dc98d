/*
 * Splits a steering-data file into records the way its reader would, and builds for each one a
 * zero-padded copy of the stored bytes and a second copy with the separators turned into NULs.
 * WalkRecords comes first and yields offsets and lengths; ImageOf takes one such span together
 * with the same file view and parses the counts from the translated bytes. ProjectsPresent then
 * tells how many project entries the record's bytes can back.
 */
#include "steerfile/record_image.h"

#include <algorithm>

#include "rdmirva/count_text.h"
#include "rdmirva/reader.h"

namespace steerfile {
namespace {

constexpr std::size_t kHeaderSize = sizeof(tpdfHeader);

int32 CountAt(const std::vector<char>& bytes, std::size_t offset, std::size_t end) {
  return ParseCount(bytes.data() + offset, bytes.data() + end);
}

}  // namespace

FileWalk WalkRecords(std::string_view file) {
  FileWalk walk;
  std::size_t at = kFilePrefixLength;
  // The first test keeps the unsigned subtraction from wrapping when the file is shorter than the
  // prefix.
  while (at <= file.size() && file.size() - at >= kHeaderSize) {
    RecordSpan span;
    span.number = static_cast<int>(walk.records.size()) + 1;
    span.offset = at;
    // The reader ends recLEN at s1, so the count reads at most its field.
    const char* recLEN = file.data() + at + offsetof(tpdfHeader, recLEN);
    span.recLEN = ParseCount(recLEN, recLEN + sizeof(tpdfHeader::recLEN));
    const std::size_t left = file.size() - at;
    // Stopping here keeps a zero or negative recLEN from stalling the walk or becoming a huge
    // size_t below.
    if (span.recLEN < static_cast<int32>(kHeaderSize)) {
      span.present = kHeaderSize;
      walk.records.push_back(span);
      walk.end = WalkEnd::kRecLenBelowHeader;
      return walk;
    }
    const std::size_t length = static_cast<std::size_t>(span.recLEN);
    if (length > left) {
      span.present = left;
      walk.records.push_back(span);
      walk.end = WalkEnd::kPastEndOfFile;
      return walk;
    }
    span.present = length;
    walk.records.push_back(span);
    at += length;
  }
  walk.rest_offset = std::min(at, file.size());
  walk.rest = file.size() - walk.rest_offset;
  return walk;
}

RecordImage ImageOf(std::string_view file, const RecordSpan& span) {
  RecordImage image;
  image.present = span.present;
  image.read = std::min<std::size_t>(span.present, kReadBufferSize);
  const std::size_t size =
      std::max({span.present, static_cast<std::size_t>(kReadBufferSize), sizeof(tpdfFile)});
  image.raw.assign(size, '\0');
  std::copy_n(file.data() + span.offset, span.present, image.raw.begin());

  image.translated = image.raw;
  char* header = image.translated.data();
  split s1;
  // s1 has to be copied out before it is overwritten with NULs, since it defines the separator
  // set.
  std::memcpy(s1, header + offsetof(tpdfHeader, s1), sizeof s1);
  char set[kSeparatorSetSize];
  SeparatorSet(s1, set);
  image.separators = set;
  std::fill_n(header + offsetof(tpdfHeader, s1), sizeof(split), '\0');
  if (span.present > kHeaderSize) {
    TranslateSeparators(header + kHeaderSize, static_cast<int32>(span.present - kHeaderSize), set);
  }
  std::fill_n(header + offsetof(tpdfHeader, s3), sizeof(split), '\0');

  image.nProjs = CountAt(image.translated, offsetof(tpdfHeader, nProjs), kHeaderSize);
  image.nKursTab = CountAt(image.translated, offsetof(tpdfFile, Ind_letzter_Eintr),
                           static_cast<std::size_t>(kReadBufferSize));
  return image;
}

std::size_t ProjectsPresent(const RecordImage& image) {
  // Without this test the subtraction would wrap; the division below drops a project entry that is
  // cut short.
  if (image.present < kProjsOffset) return 0;
  return (image.present - kProjsOffset) / sizeof(tpdfProj);
}

}  // namespace steerfile
