// What keeps the local service to the pages it serves itself: the Host a
// request names (a name other than localhost or an address literal is a
// page of another site reaching us through DNS rebinding), and the origin
// of a browser's request (another site's page posting to us).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace serve {

// True for "localhost", an IPv4 address or a bracketed IPv6 address, with
// the service's port (absent means 80).
bool IsLocalHost(std::string_view host, int port);

// Why a request is refused (403), or nullopt. host, origin and fetch_site
// are the request's Host, Origin and Sec-Fetch-Site headers, nullopt when
// absent. A request without Origin and Sec-Fetch-Site is no browser's
// cross-site request (curl, a host's HTTP client).
std::optional<std::string> RefusalOf(const std::optional<std::string>& host,
                                     const std::optional<std::string>& origin,
                                     const std::optional<std::string>& fetch_site, int port);

}  // namespace serve
