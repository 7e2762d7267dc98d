/*
 * Reads JSON through a SAX handler that forwards each event to the library's DOM builder, changing
 * only floating-point numbers, which enter the document as strings. The handler also keeps the
 * parser's message, which ParseJsonKeepingNumbers shortens for its caller. JsonText handles the
 * opposite direction, from value to text.
 */
#include "serve/json_request.h"

namespace serve {
namespace {

using Json = nlohmann::json;

// Builds the document as the library's own parser does, but hands the
// texts of decimal numbers on as strings.
class KeepingNumbers : public nlohmann::json_sax<Json> {
 public:
  explicit KeepingNumbers(Json& result) : dom_(result, /*allow_exceptions=*/false) {}

  bool null() override { return dom_.null(); }
  bool boolean(bool value) override { return dom_.boolean(value); }
  bool number_integer(number_integer_t value) override { return dom_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) override { return dom_.number_unsigned(value); }
  // Integers too large for 64 bits, such as 18446744073709551616, arrive here too and keep their
  // digits. The copy is needed because the builder's string() takes a non-const reference.
  bool number_float(number_float_t, const string_t& text) override {
    string_t copy = text;
    return dom_.string(copy);
  }
  bool string(string_t& value) override { return dom_.string(value); }
  bool binary(binary_t& value) override { return dom_.binary(value); }
  bool start_object(std::size_t size) override { return dom_.start_object(size); }
  bool key(string_t& value) override { return dom_.key(value); }
  bool end_object() override { return dom_.end_object(); }
  bool start_array(std::size_t size) override { return dom_.start_array(size); }
  bool end_array() override { return dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) override {
    // With exceptions turned off the builder only returns false, so the message would be lost if
    // it were not stored here.
    message_ = error.what();
    return dom_.parse_error(position, token, error);
  }

  const std::string& message() const { return message_; }

 private:
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::string message_;
};

}  // namespace

std::optional<Json> ParseJsonKeepingNumbers(std::string_view body, std::string& error) {
  Json result;
  KeepingNumbers handler(result);
  // The final true asks for strict parsing: text left over after the value, as in "1 2", is an
  // error.
  const bool parsed = Json::sax_parse(body.begin(), body.end(), &handler,
                                      nlohmann::detail::input_format_t::json, true);
  if (!parsed) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
    const std::string& message = handler.message();
    const std::size_t after_tag = message.find("] ");
    error = after_tag == std::string::npos ? message : message.substr(after_tag + 2);
    if (error.empty()) error = "the body is not JSON";
    return std::nullopt;
  }
  return result;
}

std::string JsonText(const Json& value) {
  // An indent of -1 puts the whole value on one line, and false leaves non-ASCII characters
  // unescaped.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace serve
