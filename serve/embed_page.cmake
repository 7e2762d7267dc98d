# Writes the page as a C++ array of its bytes: cmake -DINPUT=... -DOUTPUT=... -P embed_page.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR length "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," array "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated from serve/page/index.html at build time.\n"
  "#include \"serve/page.h\"\n\n"
  "namespace serve {\nnamespace {\nconstexpr char kPage[] = {${array}};\n}  // namespace\n\n"
  "std::string_view PageHtml() { return std::string_view(kPage, ${length}); }\n\n"
  "}  // namespace serve\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
