// Writes the code page 932 tables as C++ source, so the program starts with them ready instead
// of asking iconv for every character at start-up.
//
// usage: tm-make-cp932-tables OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "cp932_tables/cp932_from_iconv.h"

namespace {

// Writes `declaration = { ... };` with every value as four hex digits and a comma, twelve to a
// line.
template <typename Table>
void WriteArray(std::ostream& out, const char* declaration, const Table& table) {
  out << declaration << " = {";
  std::size_t i = 0;
  for (auto value : table) {
    out << (i % 12 == 0 ? "\n   " : "") << ' ';
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X,", static_cast<unsigned>(value));
    out << text;
    ++i;
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    // 64 is the conventional exit status for a usage error.
    return 64;
  }
  const std::optional<threadminder::Cp932FromIconv> tables = threadminder::ReadCp932FromIconv();
  if (!tables) {
    std::fprintf(stderr, "%s: iconv cannot convert CP932 to UTF-16LE\n", argv[0]);
    return 1;
  }
  // The whole source is built in memory, so the output file is opened only once generation has
  // succeeded.
  std::ostringstream text;
  text << "// Made by tm-make-cp932-tables from glibc iconv; not edited by hand.\n"
          "#include \"text/cp932_tables.h\"\n\n"
          "namespace threadminder {\n\n";
  WriteArray(text, "const char16_t kCp932Single[0x100]", tables->single);
  WriteArray(text, "const char16_t kCp932Pair[0x10000]", tables->pair);
  WriteArray(text, "const std::uint16_t kCp932Encode[0x10000]", tables->encode);
  text << "}  // namespace threadminder\n";

  // Binary mode keeps the newlines exactly as written.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text.str();
  // Closing before the check makes a failed flush show up in the stream state.
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
