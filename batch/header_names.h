// The names of a ledger's header as the columns are matched against them:
// taken from the file's encoding into UTF-8, blanks around them dropped,
// letters in either case the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// The header's fields in UTF-8 from `encoding` (an iconv name; empty for
// UTF-8, whose bytes pass as they are). nullopt, and why, when the
// encoding is unknown or a field is not of it.
std::optional<std::vector<std::string>> DecodeNames(const std::vector<std::string>& fields,
                                                    const std::string& encoding, std::string& why);

// The form names are compared in.
std::string MatchingForm(std::string_view name);

// Whether iconv knows the encoding.
bool IsKnownEncoding(const std::string& encoding);

}  // namespace batch
