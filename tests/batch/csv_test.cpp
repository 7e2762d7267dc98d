// CSV as RFC 4180 has it: the parser's records and line numbers, its
// errors, the cut of an input into chunks of whole records, and the writer's
// quoting read back by the parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "batch/byte_stream.h"
#include "batch/chunk_reader.h"
#include "batch/csv_reader.h"
#include "batch/csv_writer.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// What one parse gave. The values in records are copies, but the raw records point into the parsed
// text and may be read only while that text lives. After an error both still hold the records in
// front of it.
struct Parsed {
  Records records;
  std::vector<batch::CsvRecord> raw;
  std::optional<batch::CsvError> error;
};

// Reads the text to its end or first error; first_line is the number given to its first line, so
// that a chunk can be parsed with the line numbers of the whole input.
Parsed Parse(std::string_view text, char delimiter = ',', int64 first_line = 1) {
  Parsed parsed;
  batch::CsvParser parser(text, delimiter, first_line);
  batch::CsvRecord record;
  std::string scratch;
  while (parser.Next(record)) {
    std::vector<std::string> values;
    for (const batch::CsvField& field : record.fields) {
      // All fields share one scratch string, so each value is copied into a string of its own
      // before the next call can overwrite it.
      values.emplace_back(batch::FieldValue(field, scratch));
    }
    parsed.records.push_back(values);
    parsed.raw.push_back(record);
  }
  // Next returns false at the end of the text and at an error alike; only the error tells them
  // apart, so it is taken after the loop.
  parsed.error = parser.error();
  return parsed;
}

struct ParseCase {
  const char* what;
  std::string text;
  char delimiter;
  Records records;
};

// An empty line is expected as {} and not as {""}, since it has no fields at all. In the last case
// \x2C is the comma itself, so the text behind it is one more, empty field.
const ParseCase kParseCases[] = {
    {"records ended by LF", "a,b\n1,2\n", ',', {{"a", "b"}, {"1", "2"}}},
    {"records ended by CRLF", "a,b\r\n1,2\r\n", ',', {{"a", "b"}, {"1", "2"}}},
    {"last record without a line end", "a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
    {"delimiter inside quotes", "\"x,y\",z\n", ',', {{"x,y", "z"}}},
    {"doubled quotes", "\"say \"\"hi\"\"\",1\n", ',', {{"say \"hi\"", "1"}}},
    {"only a doubled quote", "\"\"\"\"\n", ',', {{"\""}}},
    {"line feed inside quotes", "\"one\ntwo\",x\n", ',', {{"one\ntwo", "x"}}},
    {"CRLF inside quotes", "\"one\r\ntwo\",x\r\n", ',', {{"one\r\ntwo", "x"}}},
    {"lone CR inside quotes", "\"a\rb\"\n", ',', {{"a\rb"}}},
    {"empty fields", ",,\n", ',', {{"", "", ""}}},
    {"empty quoted field", "\"\",x\n", ',', {{"", "x"}}},
    {"trailing delimiter", "a,\n", ',', {{"a", ""}}},
    {"quoted last field at the end of the input", "a,\"b\"", ',', {{"a", "b"}}},
    {"empty lines are records without fields", "a\n\n\r\nb\n\n", ',', {{"a"}, {}, {}, {"b"}, {}}},
    {"semicolon delimiter", "a;b,c\n", ';', {{"a", "b,c"}}},
    {"tab delimiter", "a\tb c\n", '\t', {{"a", "b c"}}},
    {"blanks are data", " a , b \n", ',', {{" a ", " b "}}},
    // Records of more than eight bytes, split a word at a time.
    {"long plain records",
     "alpha,-beta,gamma-delta,,x\n12345678,9\n",
     ',',
     {{"alpha", "-beta", "gamma-delta", "", "x"}, {"12345678", "9"}}},
    {"long records with semicolons",
     "alpha;-beta;gamma,delta;;x\n",
     ';',
     {{"alpha", "-beta", "gamma,delta", "", "x"}}},
    {"long records with tabs",
     "alpha\t-beta\tgamma delta\n",
     '\t',
     {{"alpha", "-beta", "gamma delta"}}},
    {"a quote after the first word",
     "abcdefgh,\"ij,kl\",m\nnext,row\n",
     ',',
     {{"abcdefgh", "ij,kl", "m"}, {"next", "row"}}},
    {"a CRLF after the first word",
     "abcdefgh,ijkl\r\nnext,row,longer\n",
     ',',
     {{"abcdefgh", "ijkl"}, {"next", "row", "longer"}}},
    {"bytes with the high bit set",
     "\xC3\xA9t\xC3\xA9,\xFF\xFE,\x80\x2C\n",
     ',',
     {{"\xC3\xA9t\xC3\xA9", "\xFF\xFE", "\x80", ""}}},
};

TEST(CsvParserTest, Records) {
  for (const ParseCase& c : kParseCases) {
    const Parsed parsed = Parse(c.text, c.delimiter);
    // The message is evaluated only when the check fails, that is when there is an error to
    // dereference.
    EXPECT_FALSE(parsed.error) << c.what << ": " << parsed.error->message;
    EXPECT_EQ(parsed.records, c.records) << c.what;
  }
}

TEST(CsvParserTest, RawTextAndLineEndOfARecord) {
  const Parsed parsed = Parse("\"x,y\",z\r\nlast");
  // The raw text keeps its quotes but not its line end, which is held apart and is empty for a
  // last record that has none.
  ASSERT_EQ(parsed.raw.size(), 2u);
  EXPECT_EQ(parsed.raw[0].raw, "\"x,y\",z");
  EXPECT_EQ(parsed.raw[0].line_end, "\r\n");
  EXPECT_EQ(parsed.raw[1].raw, "last");
  EXPECT_EQ(parsed.raw[1].line_end, "");
}

TEST(CsvParserTest, RecordsKnowTheLineTheyBeginOn) {
  const Parsed parsed = Parse("h\n\"a\nb\"\n\nc\r\nd", ',', 10);
  ASSERT_EQ(parsed.raw.size(), 5u);
  EXPECT_EQ(parsed.raw[0].line, 10);
  EXPECT_EQ(parsed.raw[1].line, 11);
  EXPECT_EQ(parsed.raw[2].line, 13);  // the empty line
  EXPECT_EQ(parsed.raw[3].line, 14);
  EXPECT_EQ(parsed.raw[4].line, 15);
}

struct ErrorCase {
  const char* what;
  const char* text;
  int64 line;
  const char* message;
};

const ErrorCase kErrorCases[] = {
    {"quote never closed", "a\n\"open\nmore\n", 2, "not closed"},
    {"quote inside an unquoted field", "a\nab\"c\n", 2, "quote inside an unquoted field"},
    {"text behind a closing quote", "a\n\"x\"y\n", 2, "closing quote"},
    {"carriage return without line feed", "a\rb\n", 1, "carriage return"},
    {"line counted through quoted line breaks", "\"a\nb\"\nx\"y\n", 3, "quote inside"},
};

TEST(CsvParserTest, MalformedTextNamesItsLine) {
  for (const ErrorCase& c : kErrorCases) {
    const Parsed parsed = Parse(c.text);
    ASSERT_TRUE(parsed.error) << c.what;
    EXPECT_EQ(parsed.error->line, c.line) << c.what;
    EXPECT_NE(parsed.error->message.find(c.message), std::string::npos)
        << c.what << ": " << parsed.error->message;
  }
}

// Every record and error as the full parser alone gives them: read by Next,
// and by NextPlainRow first where it takes the record.
void ExpectSameAsGeneral(std::string_view text, char delimiter, const std::string& what,
                         bool plain_rows);
// Runs the comparison twice, without and with NextPlainRow. The overload it calls is defined
// further down, hence the declaration above.
void ExpectSameAsGeneral(std::string_view text, char delimiter, const std::string& what) {
  for (const bool rows : {false, true}) {
    ExpectSameAsGeneral(text, delimiter, what + (rows ? " (plain rows)" : ""), rows);
  }
}
// Steps two parsers over the same text in lockstep, one by the fast ways and one by NextGeneral,
// and compares them after each record.
void ExpectSameAsGeneral(std::string_view text, char delimiter, const std::string& what,
                         bool plain_rows) {
  batch::CsvParser fast(text, delimiter, 1);
  batch::CsvParser general(text, delimiter, 1);
  batch::CsvRecord a, b;
  batch::PlainRow row;
  for (;;) {
    // When NextPlainRow declines a record, Next has to read that same record, so declining must
    // not move the parser on.
    const bool taken = plain_rows && fast.NextPlainRow(row);
    if (taken) row.ToRecord(a);
    const bool more = taken || fast.Next(a);
    // Both must stop at the same step. The assertion leaves the function on a difference, so a
    // record is never compared with a stale one.
    ASSERT_EQ(more, general.NextGeneral(b)) << what;
    if (!more) break;
    ASSERT_EQ(a.fields.size(), b.fields.size()) << what << " line " << b.line;
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
      // Addresses are compared, not just contents: both parsers must point at the same bytes of
      // the text, even for an empty field.
      EXPECT_EQ(a.fields[i].text.data(), b.fields[i].text.data()) << what << " field " << i;
      EXPECT_EQ(a.fields[i].text.size(), b.fields[i].text.size()) << what << " field " << i;
      EXPECT_EQ(a.fields[i].escaped_quotes, b.fields[i].escaped_quotes) << what;
    }
    EXPECT_EQ(a.raw.data(), b.raw.data()) << what;
    EXPECT_EQ(a.raw.size(), b.raw.size()) << what;
    EXPECT_EQ(a.line_end, b.line_end) << what;
    EXPECT_EQ(a.line, b.line) << what;
    EXPECT_EQ(fast.offset(), general.offset()) << what;
  }
  // Once this holds, checking one error for presence is enough to dereference both below.
  ASSERT_EQ(fast.error().has_value(), general.error().has_value()) << what;
  if (fast.error()) {
    EXPECT_EQ(fast.error()->line, general.error()->line) << what;
    EXPECT_EQ(fast.error()->message, general.error()->message) << what;
  }
}

// The fast path for plain lines reads what the full parser reads: the
// cases above, records that cross the parser's blocks of bytes, and random
// texts of the bytes that matter (a bounded sample).
TEST(CsvParserTest, PlainLinesAsTheFullParserReadsThem) {
  for (const ParseCase& c : kParseCases) ExpectSameAsGeneral(c.text, c.delimiter, c.what);
  for (const ErrorCase& c : kErrorCases) ExpectSameAsGeneral(c.text, ',', c.what);
  std::string blocks;
  for (int row = 0; row < 40; ++row) {
    // The first field's length goes 0, 7, 14 up to 91 and then wraps to 1, so that delimiters and
    // line ends fall at many different offsets. Every ninth row ends in CRLF.
    blocks += std::string(static_cast<std::size_t>(row * 7 % 97), 'x') + ",1," +
              std::string(static_cast<std::size_t>(row % 5), 'y') + (row % 9 == 0 ? "\r\n" : "\n");
  }
  ExpectSameAsGeneral(blocks, ',', "records across blocks");
  // The last row, number 39, ends in a plain LF because 39 % 9 is 3, so cutting one byte removes
  // its whole line end.
  ExpectSameAsGeneral(blocks.substr(0, blocks.size() - 1), ',', "the last without its line end");
  // The line feed is listed three times to be drawn more often and keep records short. The braces
  // add no terminating zero, so sizeof is exactly the number of choices, 12.
  const char alphabet[] = {'a', '1', ',', ';', '\t', ' ', '\n', '\n', '\n', '"', '\r', '\xE9'};
  // The fixed seed yields the same texts on every run, so the number in a failure message is
  // enough to find its text again.
  std::mt19937 random(4180);
  for (int i = 0; i < 300; ++i) {
    std::string text(random() % 400, ' ');
    // Mostly plain bytes, so that many records take the fast path.
    for (char& c : text)
      c = random() % 4 != 0 ? 'a' + static_cast<char>(random() % 3)
                            : alphabet[random() % sizeof alphabet];
    const char delimiter = i % 3 == 0 ? ';' : i % 3 == 1 ? ',' : '\t';
    ExpectSameAsGeneral(text, delimiter, "random text " + std::to_string(i));
  }
}

// An input with every construct that can put a line feed where it does
// not end a record.
const std::string kTricky =
    "id,memo,amount\r\n"
    "1,\"two\nlines\",5\r\n"
    "2,\"quote \"\" and\r\nCRLF\",6\n"
    "\n"
    "3,\"\"\"\",7\n"
    "4,,8\n"
    "5,\"a,b\",9";

// Chunks of every size, read in pieces of every size: together they are
// the input, each ends at a record end, and parsed one by one they give
// the records and lines of the whole.
TEST(ChunkReaderTest, ChunksHoldWholeRecords) {
  const Parsed whole = Parse(kTricky);
  ASSERT_FALSE(whole.error);
  // From one byte, less than most records need, to more than the whole input, so a chunk has to
  // grow to hold a record or may take all of them.
  for (std::size_t chunk_bytes = 1; chunk_bytes <= kTricky.size() + 1; ++chunk_bytes) {
    for (std::size_t piece : {1, 3, 7, 1000}) {
      batch::StringSource source(kTricky, piece);
      // The limit of 1000 bytes on a record is more than the whole input, so it can't be what ends
      // the reading.
      batch::ChunkReader reader(source, chunk_bytes, 1000);
      batch::Chunk chunk;
      std::string joined;
      Records records;
      std::vector<int64> lines;
      while (reader.Next(chunk)) {
        joined += chunk.bytes;
        EXPECT_EQ(chunk.end_offset, joined.size());
        // Parsing with the chunk's own first line gives numbers that can be compared with those of
        // the whole input. A cut inside quotes would show up here as an error or as different
        // records.
        const Parsed part = Parse(chunk.bytes, ',', chunk.first_line);
        ASSERT_FALSE(part.error) << "chunk " << chunk_bytes << " piece " << piece;
        records.insert(records.end(), part.records.begin(), part.records.end());
        for (const auto& r : part.raw) lines.push_back(r.line);
      }
      // Next also returns false on failure, so a finished loop alone does not prove that the input
      // was read through.
      ASSERT_FALSE(reader.error());
      EXPECT_EQ(joined, kTricky);
      EXPECT_EQ(records, whole.records) << "chunk " << chunk_bytes << " piece " << piece;
      std::vector<int64> whole_lines;
      for (const auto& r : whole.raw) whole_lines.push_back(r.line);
      EXPECT_EQ(lines, whole_lines);
    }
  }
}

// Thousands of lines, some inside quotes, some empty: every record's line,
// counted by the reader block by block, is one more than the line feeds
// in front of it.
TEST(ChunkReaderTest, LongInputsKeepTheirLineNumbers) {
  std::string text;
  std::vector<std::size_t> starts;
  for (int i = 0; i < 3000; ++i) {
    if (i % 17 == 0) text += "\n";  // an empty line
    // Taken behind the empty line, so that it is the offset of the record itself.
    starts.push_back(text.size());
    text += std::to_string(i * 7919 % 100000) + ",x";
    // Puts up to 2800 line feeds inside one quoted field: record 401 gets 700, record 1604 gets
    // 2800, and record 2005 an empty field.
    if (i % 401 == 0) text += ",\"" + std::string(i % 5 * 700, '\n') + "\"";
    text += i % 3 == 0 ? "\r\n" : "\n";
  }
  for (std::size_t chunk_bytes : {1, 100, 4096, 4097, 70000}) {
    batch::StringSource source(text, 1000);
    batch::ChunkReader reader(source, chunk_bytes, 1 << 20);
    batch::Chunk chunk;
    std::vector<int64> lines;
    while (reader.Next(chunk)) {
      const Parsed part = Parse(chunk.bytes, ',', chunk.first_line);
      ASSERT_FALSE(part.error);
      // The empty lines are records without fields.
      for (const auto& r : part.raw) {
        // starts has no entry for an empty line, so those records are left out to keep both lists
        // in step.
        if (!r.fields.empty()) lines.push_back(r.line);
      }
    }
    ASSERT_EQ(lines.size(), starts.size()) << chunk_bytes;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      // Recounts the line feeds from the beginning of the text, independently of the reader. Lines
      // count from 1, hence the one added below.
      const auto feeds = std::count(text.begin(), text.begin() + starts[i], '\n');
      ASSERT_EQ(lines[i], feeds + 1) << "record " << i << ", chunks of " << chunk_bytes;
    }
  }
}

TEST(ChunkReaderTest, ByteOrderMarkIsDroppedAndRemembered) {
  // Pieces of one and two bytes split the three-byte mark over several reads.
  for (std::size_t piece : {1, 2, 100}) {
    // The literal is split after the mark because a hex escape takes every hex digit that follows:
    // written in one, the "a" would become part of \xBF.
    batch::StringSource source(
        "\xEF\xBB\xBF"
        "a,b\n1,2\n",
        piece);
    batch::ChunkReader reader(source, 1 << 10, 1 << 10);
    batch::Chunk chunk;
    ASSERT_TRUE(reader.Next(chunk));
    EXPECT_EQ(chunk.bytes.view(), "a,b\n1,2\n");
    EXPECT_TRUE(reader.byte_order_mark());
  }
}

TEST(ChunkReaderTest, RecordLongerThanTheLimitStopsAtItsLine) {
  batch::StringSource source("a\nb\n\"" + std::string(100, 'x') + "\n" + std::string(100, 'y'));
  batch::ChunkReader reader(source, 16, 50);
  batch::Chunk chunk;
  while (reader.Next(chunk)) {
  }
  ASSERT_TRUE(reader.error());
  // The line on which the long record begins, not the one reached when the limit was hit.
  EXPECT_EQ(reader.error()->line, 3);
  EXPECT_NE(reader.error()->message.find("longer than 50 bytes"), std::string::npos);
}

// Hands out its text, then fails.
class FailingSource : public batch::ByteSource {
 public:
  // Copies at most size bytes, fewer when less text is left, and reports failure with -1 once all
  // of it is handed out. position_ never passes the end of the text, which copy would answer with
  // an exception.
  std::ptrdiff_t Read(char* data, std::size_t size) override {
    if (position_ == text_.size()) return -1;
    const std::size_t n = text_.copy(data, size, position_);
    position_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  // The reader puts this behind its own words, as the expected message below shows.
  std::string error() const override { return "device gone"; }

 private:
  // The last record has no line end, so at the failure it is unknown whether "2" is complete; it
  // must not be handed out.
  std::string text_ = "a\n1\n2";
  std::size_t position_ = 0;
};

TEST(ChunkReaderTest, ReadErrorIsReported) {
  FailingSource source;
  batch::ChunkReader reader(source, 4, 100);
  batch::Chunk chunk;
  std::string joined;
  while (reader.Next(chunk)) joined += chunk.bytes;
  ASSERT_TRUE(reader.error());
  EXPECT_EQ(reader.error()->message, "cannot read the input: device gone");
  EXPECT_EQ(joined, "a\n1\n");  // the whole records before the failure
}

TEST(CsvWriterTest, FieldsReadBackAsWritten) {
  // Covers each byte that can force quotes: both separators, the quote, CR and LF. The empty value
  // must come back as a field too.
  const std::vector<std::string> values = {"plain",    "",         "a,b", "say \"hi\"",
                                           "one\ntwo", "cr\rlf\n", "\"",  "semi;colon"};
  for (const char delimiter : {',', ';', '\t'}) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Only between fields; one in front of the first would read back as an additional empty
      // field.
      if (i != 0) text.push_back(delimiter);
      batch::AppendCsvField(text, values[i], delimiter);
    }
    text += "\n";
    const Parsed parsed = Parse(text, delimiter);
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    // Two of the values contain line feeds; left unquoted, they would split the line into several
    // records.
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0], values);
  }
}

TEST(CsvWriterTest, QuotesOnlyWhatNeedsThem) {
  std::string text;
  batch::AppendCsvField(text, "a;b", ',');
  EXPECT_EQ(text, "a;b");
  // AppendCsvField adds to what is there, so the first result has to go before the second check.
  text.clear();
  batch::AppendCsvField(text, "a;b", ';');
  EXPECT_EQ(text, "\"a;b\"");
}

}  // namespace
