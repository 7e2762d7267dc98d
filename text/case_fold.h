// Names compared as people read them: letters in either case are the same
// letter, in the scripts ledgers are kept in (Latin with its accented
// letters, Greek, Cyrillic).
#pragma once

#include <string>
#include <string_view>

namespace text {

// The UTF-8 text with its capital letters made small (Latin-1, Latin
// Extended-A, Greek, Cyrillic; other characters and malformed bytes as
// they are).
std::string FoldCase(std::string_view utf8);

}  // namespace text
