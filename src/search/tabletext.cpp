#include "search/tabletext.h"

namespace zelmora {

namespace {

void AppendUtf8(std::string& out, unsigned char b) {
  if (b < 0x80) {
    out.push_back(static_cast<char>(b));
  } else {
    out.push_back(static_cast<char>(0xc0 | (b >> 6)));
    out.push_back(static_cast<char>(0x80 | (b & 0x3f)));
  }
}

void AppendCsvField(std::string& out, std::string_view field) {
  const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quote) out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    AppendUtf8(out, static_cast<unsigned char>(c));
  }
  if (quote) out.push_back('"');
}

}  // namespace

void WriteTableCsv(const FixtureTable& table, std::string_view header,
                   std::initializer_list<std::size_t> columns,
                   const std::function<void(std::string_view)>& put) {
  constexpr std::size_t kPiece = std::size_t(1) << 16;
  std::string out(header);
  out.push_back('\n');
  for (const std::uint32_t row : table.shown()) {
    bool first = true;
    for (const std::size_t c : columns) {
      if (!first) out.push_back(',');
      first = false;
      AppendCsvField(out, table.Cell(row, c));
    }
    out.push_back('\n');
    if (out.size() >= kPiece) {
      put(out);
      out.clear();
    }
  }
  if (!out.empty()) put(out);
}

std::string TableCsv(const FixtureTable& table, std::string_view header,
                     std::initializer_list<std::size_t> columns) {
  std::string out;
  WriteTableCsv(table, header, columns, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

std::string TableText(const FixtureTable& table, const std::vector<std::uint32_t>& rows) {
  std::string out;
  for (const std::uint32_t row : rows) {
    for (std::size_t c = 0; c < table.columns().size(); ++c) {
      if (c) out.push_back('\t');
      out.append(table.Cell(row, c));
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace zelmora
