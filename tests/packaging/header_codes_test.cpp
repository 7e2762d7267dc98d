// The result codes the public header documents are the library's codes,
// under the library's names: hosts and the Python binding take them from
// the header.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "rdmirva/return_codes.h"
#include "tarvinel/tarvinel.h"

namespace {

// Rows of the header's table: " *    463 Rc02_MarktKursNull    a market ...".
std::map<int, std::string> DocumentedCodes() {
  std::ifstream header(SELVARAN_PUBLIC_HEADER);
  const std::regex row(R"(^\s*\*\s+(\d{1,3})\s+(Rc\w+)\s)");
  std::map<int, std::string> codes;
  std::string line;
  std::smatch match;
  while (std::getline(header, line)) {
    if (std::regex_search(line, match, row)) codes[std::stoi(match[1])] = match[2];
  }
  return codes;
}

// The header's named constants are the library's codes.
static_assert(TARVINEL_RC_CONVERTED == Rc0000);
static_assert(TARVINEL_RC_NULL_ARGUMENT == Rc00_AdresseFehlt);
static_assert(TARVINEL_RC_NO_RECORD == Rc01_EBVersFalsch);
static_assert(TARVINEL_RC_NO_PROJECT == Rc01_ProjNichtGef);
static_assert(TARVINEL_RC_INTERNAL == Rc01_SpeicherFehler);
static_assert(TARVINEL_RC_NO_SELECTION == Rc02_KursFehlt);
static_assert(TARVINEL_RC_NO_MARKET_RATE == Rc02_MarktKursNull);
static_assert(TARVINEL_RC_NOT_REPRESENTABLE == Rc02_NichtDarstellbar);
static_assert(TARVINEL_RC_FILE_ERROR == Rc03_DateiFehler);
static_assert(TARVINEL_RC_TIME_ERROR == Rc03_ZeitFehler);

TEST(PublicHeader, DocumentsTheLibrarysCodesUnderTheirNames) {
  const std::map<int, std::string> documented = DocumentedCodes();
  ASSERT_TRUE(documented.count(Rc0000) && documented.count(Rc02_MarktKursNull))
      << "no result-code table in " << SELVARAN_PUBLIC_HEADER;
  for (const auto& [code, name] : documented) {
    const ReturnCodeInfo* info = FindReturnCode(code);
    ASSERT_NE(info, nullptr) << code << " is no code of the library";
    EXPECT_EQ(name, info->name) << "code " << code;
  }
}

}  // namespace
