/*
 * Decides whether a request may be answered, from three of its headers and the service's port.
 * RefusalOf checks the Host through IsLocalHost first, because the Origin is then compared with
 * that same Host, and it returns the text of the first check that fails. No name is resolved and
 * no state is kept, so the answer depends on the arguments alone.
 */
#include "serve/local_guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace serve {
namespace {

constexpr int kDefaultHttpPort = 80;

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// inet_pton parses without a lookup and returns 1 for a well-formed literal. The buffer fits the
// larger, IPv6, form; its content is not used.
bool IsAddressLiteral(std::string_view name) {
  unsigned char address[sizeof(in6_addr)];
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    const std::string inner(name.substr(1, name.size() - 2));
    return inet_pton(AF_INET6, inner.c_str(), address) == 1;
  }
  const std::string text(name);
  return inet_pton(AF_INET, text.c_str(), address) == 1;
}

}  // namespace

bool IsLocalHost(std::string_view host, int port) {
  std::string_view name = host;
  int named_port = kDefaultHttpPort;
  const std::size_t colon = host.rfind(':');
  const std::size_t bracket = host.rfind(']');
  // A colon inside the brackets belongs to the address: "[::1]" keeps port 80, while "[::1]:8080"
  // gives the name "[::1]" and port 8080.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    name = host.substr(0, colon);
    const std::string_view digits = host.substr(colon + 1);
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), named_port);
    // The digits must be one whole number that fits an int, so "localhost:" and "localhost:80a"
    // are turned down.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      return false;
    }
  }
  if (named_port != port) return false;
  return SameLetters(name, "localhost") || IsAddressLiteral(name);
}

std::optional<std::string> RefusalOf(const std::optional<std::string>& host,
                                     const std::optional<std::string>& origin,
                                     const std::optional<std::string>& fetch_site, int port) {
  if (!host || !IsLocalHost(*host, port)) {
    return "this service answers requests for localhost or an address of this machine only, on "
           "port " +
           std::to_string(port);
  }
  if (origin && *origin != "http://" + *host) {
    return "requests from pages of another origin are refused";
  }
  if (fetch_site && *fetch_site != "same-origin" && *fetch_site != "none") {
    return "requests from pages of another site are refused";
  }
  return std::nullopt;
}

}  // namespace serve
