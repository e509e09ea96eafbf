# Writes OUTPUT, a C++ source defining kReportTemplate as the bytes of INPUT.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "#include \"ReportTemplate.h\"\n"
  "namespace orvanel::report {\n"
  "const char kReportTemplate[] = {${bytes}'\\0'};\n"
  "const size_t kReportTemplateSize = ${size};\n"
  "}  // namespace orvanel::report\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
