// The parts of `selvaran serve` that take requests apart, in process (so
// that the sanitizer builds run them): the Host and origin checks, the
// JSON reading, the conversion requests, the batch options from query
// parameters and the ledger detection.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "rdmirva/service.h"
#include "serve/batch_query.h"
#include "serve/convert_api.h"
#include "serve/json_request.h"
#include "serve/ledger_sniff.h"
#include "serve/local_guard.h"

namespace serve {
namespace {

using Json = nlohmann::json;
constexpr int kPort = 8080;

TEST(LocalGuardTest, HostsOfThisMachineOnItsPort) {
  const struct {
    const char* host;
    bool local;
  } cases[] = {
      {"127.0.0.1:8080", true},   {"localhost:8080", true},     {"LocalHost:8080", true},
      {"[::1]:8080", true},       {"192.168.1.20:8080", true},  {"127.0.0.1", false},
      {"127.0.0.1:8081", false},  {"127.0.0.1:80800", false},   {"127.0.0.1:", false},
      {"127.0.0.1:8080x", false}, {"evil.example:8080", false}, {"localhost.evil:8080", false},
      {"[::1]", false},           {"::1:8080", false},          {"", false},
      {"1.2.3.4.5:8080", false},  {"[evil]:8080", false},       {"127.0.0.1 :8080", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLocalHost(c.host, kPort), c.local) << c.host;
  EXPECT_TRUE(IsLocalHost("localhost", 80));
}

// RefusalOf returns a value when the request is to be refused and nothing when it may go on. Host
// is required, while a missing Origin or fetch_site does not count against a request. An Origin
// that matches the Host is not enough if the Host itself is foreign, and the scheme counts too:
// https on the same address and port is refused. "same-site" is refused because browsers also send
// it for pages from another port of the same host.
TEST(LocalGuardTest, RequestsFromOtherPagesAreRefused) {
  using Header = std::optional<std::string>;
  const struct {
    Header host, origin, fetch_site;
    bool refused;
  } cases[] = {
      {"127.0.0.1:8080", std::nullopt, std::nullopt, false},
      {"127.0.0.1:8080", "http://127.0.0.1:8080", "same-origin", false},
      {"127.0.0.1:8080", std::nullopt, "none", false},
      {std::nullopt, std::nullopt, std::nullopt, true},
      {"evil.example:8080", "http://evil.example:8080", "same-origin", true},
      {"127.0.0.1:8080", "http://evil.example", std::nullopt, true},
      {"127.0.0.1:8080", "https://127.0.0.1:8080", std::nullopt, true},
      {"127.0.0.1:8080", "null", std::nullopt, true},
      {"127.0.0.1:8080", std::nullopt, "cross-site", true},
      {"127.0.0.1:8080", std::nullopt, "same-site", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusalOf(c.host, c.origin, c.fetch_site, kPort).has_value(), c.refused)
        << c.host.value_or("(none)") << " " << c.origin.value_or("(none)");
  }
}

// Numbers with a fraction come back as strings holding the digits of the body, while integers stay
// JSON numbers. A double keeps about 17 significant digits, so the 32 digits of "b" would be
// rounded if they passed through one, and "-0.50" would lose its last zero.
TEST(JsonRequestTest, DecimalNumbersKeepTheirTexts) {
  std::string error;
  const std::optional<Json> value = ParseJsonKeepingNumbers(
      R"({"a": 0.1, "b": 123456789012345678901234567890.05, "c": 12, "d": "x", "e": [-0.50, 3]})",
      error);
  // The lines below dereference the optional, so the test has to stop here when parsing failed.
  ASSERT_TRUE(value) << error;
  EXPECT_EQ((*value)["a"], "0.1");
  EXPECT_EQ((*value)["b"], "123456789012345678901234567890.05");
  EXPECT_EQ((*value)["c"], 12);
  EXPECT_EQ((*value)["e"][0], "-0.50");
  EXPECT_EQ((*value)["e"][1], 3);
}

// The bodies cover empty input, input cut short, a trailing comma, text after a complete value and
// an escaped high surrogate without its low half. Each one must give no value and also fill in the
// error text.
TEST(JsonRequestTest, MalformedBodiesSayWhere) {
  for (const char* body : {"", "{", "{\"a\": }", "[1,]", "nul", "{\"a\": 1} x", "\"\\ud800\""}) {
    std::string error;
    EXPECT_FALSE(ParseJsonKeepingNumbers(body, error)) << body;
    EXPECT_NE(error.find("parse error"), std::string::npos) << body << ": " << error;
  }
}

SteeringSource TestData() { return SteeringSource{SELVARAN_TEST_DATA, SystemTime}; }

// Status 400 marks a request that cannot be accepted as written, 422 a readable one whose
// conversion fails, such as an unknown currency. The engine can move a case between them: "1e999"
// gives 422 by default but 400 with "double", whose largest value is about 1.8e308. An empty list
// is a valid request. The bg-payments rounding is accepted for BGN to EUR, but neither from DEM
// nor together with the double engine.
TEST(ConvertApiTest, StatusesOfRequests) {
  const struct {
    const char* body;
    int status;
  } cases[] = {
      {R"({"amount": "100", "from": "DEM", "to": "EUR", "date": "2001-01-01"})", 200},
      {R"([{"amount": "100", "from": "DEM", "to": "EUR", "date": "20010101"}])", 200},
      {R"([])", 200},
      {R"({"amount": "1", "from": "XYZ", "to": "EUR", "date": "20010101"})", 422},
      {R"({"amount": "1e999", "from": "DEM", "to": "EUR", "date": "20010101"})", 422},
      {R"({"amount": "1e999", "from": "DEM", "to": "EUR", "engine": "double"})", 400},
      {R"({"amount": "1", "from": "DEM", "to": "EUR", "rounding": "up"})", 400},
      {R"({"amount": "1", "from": "DEM", "to": "EUR", "date": "2001-13-01"})", 400},
      {R"({"amount": "1", "from": "DEM", "to": "EUR", "rate_from": "x"})", 400},
      {R"({"amount": null, "from": "DEM", "to": "EUR"})", 400},
      {R"({"amount": true, "from": "DEM", "to": "EUR"})", 400},
      {R"({"from": "DEM", "to": "EUR"})", 400},
      {R"([[]])", 400},
      {R"(42)", 400},
      {R"({"amount": "2000", "from": "BGN", "to": "EUR", "rounding": "bg-payments"})", 200},
      {R"({"amount": "2000", "from": "DEM", "to": "EUR", "rounding": "bg-payments"})", 400},
      {R"({"amount": "2000", "from": "BGN", "to": "EUR", "rounding": "bg-payments",
           "engine": "double"})",
       400},
      {R"({"amount": "1", "from": "USD", "to": "EUR", "rate_from": "-1.08"})", 400},
      {R"({"amount": "1", "from": "USD", "to": "EUR", "rate_from": "-1.08", "engine": "double"})",
       400},
      {R"({"amount": "1", "from": "USD", "to": "EUR", "rate_from": "1.08"})", 200},
      // A message that quotes the client's bytes stays JSON.
      {"{\"amount\": \"1\", \"\xFF\xFE\": 1}", 400},
      {"{\"amount\": \"1\xFF\", \"from\": \"DEM\", \"to\": \"EUR\"}", 400},
  };
  for (const auto& c : cases) {
    const ApiReply reply = ConvertRequest(c.body, TestData());
    EXPECT_EQ(reply.status, c.status) << c.body << " -> " << reply.body;
    // This holds for error replies too. JSON text must be valid UTF-8, so a message cannot repeat
    // bytes such as FF FE from the body as they came.
    EXPECT_TRUE(Json::accept(reply.body)) << reply.body;
  }
}

// At 1.95583 DEM per euro, 100 DEM are 51.1292 EUR, rounded to 51.13. The amount is returned as a
// string, which keeps its decimal digits exact, whereas code is a number.
TEST(ConvertApiTest, TheDocumentedExample) {
  const ApiReply reply = ConvertRequest(
      R"({"amount": "100", "from": "DEM", "to": "EUR", "date": "2001-01-01",
          "rounding": "half-away"})",
      TestData());
  const Json result = Json::parse(reply.body);
  EXPECT_EQ(result["amount"], "51.13");
  EXPECT_EQ(result["currency"], "EUR");
  EXPECT_EQ(result["phase"], "2");
  EXPECT_EQ(result["code"], 0);
}

TEST(BatchQueryTest, ParametersBecomeTheCommandsOptions) {
  // "-Betrag" begins with a dash and must still arrive as the column's name instead of being taken
  // for an option.
  const auto run = BatchOptionsOf(
      {{"delimiter", ";"}, {"from", "DEM"}, {"amount-column", "-Betrag"}, {"exact", "1"}});
  // The streamed text is evaluated only when the assertion fails. That matters here because
  // std::get would throw if the variant held the options.
  ASSERT_TRUE(std::holds_alternative<batch::BatchOptions>(run)) << std::get<std::string>(run);
  const auto& options = std::get<batch::BatchOptions>(run);
  EXPECT_EQ(options.delimiter, ';');
  EXPECT_EQ(options.columns.from.fixed, "DEM");
  EXPECT_EQ(options.columns.amount.name, "-Betrag");
  EXPECT_EQ(options.path, batch::ConversionPath::kExact);
}

// A refusal is the string alternative of the variant, and words is a fragment that must occur in
// it. Parameters are matched by exact name, and those that would name a file, such as summary and
// data, are not batch options here. A known name with a bad value is refused as well, as are exact
// and double together.
TEST(BatchQueryTest, RefusedParametersSayWhy) {
  const struct {
    QueryParameters parameters;
    const char* words;
  } cases[] = {
      {{{"summary", "/etc/passwd"}}, "unknown batch option"},
      {{{"data", "/tmp/x"}}, "unknown batch option"},
      {{{"INPUT", "/tmp/x"}}, "unknown batch option"},
      {{{"exact", "yes"}}, "takes 1, true"},
      {{{"delimiter", "xx"}}, "--delimiter"},
      {{{"from", "dem"}}, "--from"},
      {{{"jobs", "0"}}, "jobs"},
      {{{"exact", "1"}, {"double", "1"}}, "double"},
  };
  for (const auto& c : cases) {
    const auto run = BatchOptionsOf(c.parameters);
    ASSERT_TRUE(std::holds_alternative<std::string>(run)) << c.words;
    EXPECT_NE(std::get<std::string>(run).find(c.words), std::string::npos)
        << std::get<std::string>(run);
  }
}

// The title line above the header gives skip_rows 1 and the total line at the end gives
// skip_footer 1. In "1.234,56" the last mark is the decimal one, which leaves the dot as the
// thousands mark.
TEST(LedgerSniffTest, ABulgarianExport) {
  const std::string ledger =
      "\xEF\xBB\xBF"
      "Отчет 2025;;;\r\n"
      "Дата;Валута;Описание;Сума\r\n"
      "31.12.2025;BGN;Заплата;1.234,56\r\n"
      "15.12.2025;BGN;Наем;2000,00\r\n"
      "Общо;;;3234,56\r\n";
  const Json found = Json::parse(DetectLedger(ledger, ""));
  EXPECT_EQ(found["encoding"], "UTF-8");
  EXPECT_EQ(found["bom"], true);
  EXPECT_EQ(found["delimiter"], ";");
  EXPECT_EQ(found["decimal"], ",");
  EXPECT_EQ(found["thousands"], ".");
  EXPECT_EQ(found["date_format"], "%d.%m.%Y");
  EXPECT_EQ(found["skip_rows"], 1);
  EXPECT_EQ(found["skip_footer"], 1);
  EXPECT_EQ(found["columns"]["amount"], "Сума");
  EXPECT_EQ(found["columns"]["from"], "Валута");
  EXPECT_EQ(found["columns"]["date"], "Дата");
  // Five lines less the title and the header leave three, so the total line is still among the
  // rows although skip_footer counts it.
  EXPECT_EQ(found["rows"].size(), 3u);
}

TEST(LedgerSniffTest, EncodingsAndDelimiters) {
  // "Währung" in WINDOWS-1252; "Сума" in WINDOWS-1251.
  const Json german =
      Json::parse(DetectLedger("Datum\tW\xE4hrung\tBetrag\n20011231\tDEM\t1,5\n", ""));
  EXPECT_EQ(german["encoding"], "WINDOWS-1252");
  EXPECT_EQ(german["delimiter"], "\t");
  EXPECT_EQ(german["header"][1], "Währung");
  const Json bulgarian = Json::parse(DetectLedger("\xD1\xF3\xEC\xE0|x\n1|2\n", ""));
  EXPECT_EQ(bulgarian["encoding"], "WINDOWS-1251");
  EXPECT_EQ(bulgarian["header"][0], "Сума");
  // Both ';' and ',' occur in this text, and the caller's choices decide the delimiter and the
  // encoding.
  const Json chosen =
      Json::parse(DetectLedger("a;b,c\n1;2,3\n", "", DetectChoices{',', "ISO-8859-2"}));
  EXPECT_EQ(chosen["delimiter"], ",");
  EXPECT_EQ(chosen["encoding"], "ISO-8859-2");
  // The literal is split because \xFE followed directly by 'a' would be read as one longer hex
  // escape. The length is given because the text contains NUL bytes. UTF-16 is recognized but not
  // accepted: the reply carries a refusal that mentions UTF-8.
  const Json wide = Json::parse(DetectLedger(std::string("\xFF\xFE"
                                                         "a\0,\0",
                                                         6),
                                             ""));
  EXPECT_EQ(wide["encoding"], "UTF-16LE");
  EXPECT_NE(wide["refused"].get<std::string>().find("UTF-8"), std::string::npos);
  EXPECT_FALSE(IsKnownEncoding("NO-SUCH-ENCODING"));
}

// Both amounts of a row are fields of one data line. Minus signs at the end and parentheses must
// not disturb the detection. In "1.234.567" the dot occurs twice, so it can only group digits.
// Without any mark, as in "100;200", the answer is a decimal point and no thousands mark.
TEST(LedgerSniffTest, NumberStylesOfExports) {
  const struct {
    const char* amounts;  // two amounts, ';'-separated
    const char* decimal;
    const char* thousands;
  } cases[] = {
      {"1.234,56-;12,50", ",", "."},
      {"1 234,56;(12,50)", ",", " "},
      {"1\xC2\xA0"
       "234,56;7,1",
       ",", "\xC2\xA0"},
      {"1,234.56;-12.5", ".", ","},
      {"1'234.56;12.50", ".", "'"},
      {"1234.56;12.5", ".", ""},
      {"1.234.567;12,5", ",", "."},
      {"100;200", ".", ""},
  };
  for (const auto& c : cases) {
    const Json found = Json::parse(DetectLedger(std::string("x;y\n") + c.amounts + "\n", ""));
    EXPECT_EQ(found["decimal"], c.decimal) << c.amounts;
    EXPECT_EQ(found["thousands"], c.thousands) << c.amounts;
  }
}

// A time after the date is ignored, and the ambiguous "1/2/2025" is taken with the day first. The
// last two rows, with a one-digit day and a two-digit year, match no recognized pattern and get
// the fallback %Y%m%d, although it does not describe them.
TEST(LedgerSniffTest, DatesWithTimesOfDay) {
  const struct {
    const char* date;
    const char* format;
  } cases[] = {{"31.12.2025 00:00:00", "%d.%m.%Y"},
               {"2025-12-31T10:00", "%Y-%m-%d"},
               {"1/2/2025", "%d/%m/%Y"},
               {"20251231", "%Y%m%d"},
               {"2025-12-3", "%Y%m%d"},
               {"31.12.25", "%Y%m%d"}};
  for (const auto& c : cases) {
    const Json found = Json::parse(DetectLedger(std::string("d;a\n") + c.date + ";1\n", ""));
    EXPECT_EQ(found["date_format"], c.format) << c.date;
  }
}

// Only a reply that is valid JSON is required here, not a particular finding. The inputs include
// empty text, an unclosed quote, a lone byte order mark, NUL bytes and a UTF-8 character cut after
// its first byte.
TEST(LedgerSniffTest, OddInputsGiveAnAnswer) {
  for (const std::string& text :
       {std::string(), std::string("\n\n\n"), std::string("\"unclosed;a\nb"),
        std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE\x00", 3), std::string(5000, ';'),
        std::string("a;b\n\xC3"), std::string("\0\0\0\0", 4),
        // Long fields: nothing in the detection recurses over a field's length.
        "a;b\n1.1.2000 " + std::string(1 << 20, 'x') + ";1\n",
        "a;b\n" + std::string(1 << 20, '1') + ";" + std::string(1 << 19, ',') + "\n"}) {
    const std::string reply = DetectLedger(text, text);
    EXPECT_TRUE(Json::accept(reply)) << reply;
  }
}

}  // namespace
}  // namespace serve
