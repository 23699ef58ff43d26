#include "search/tabletext.h"

#include "board/decimal.h"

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

// A text a spreadsheet would run as a formula: one that begins with = + - @, a tab or a CR,
// unless it is a number in a column of numbers, which stays a number.
bool ReadAsFormula(std::string_view text, bool numbers) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos)
    return false;
  double value = 0;
  return !(numbers && ParseDecimal(text, value));
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view field, bool guard) {
  // A guarded text is quoted after an apostrophe: it reads back whole, as text.
  const bool quote = guard || field.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quote) out.push_back('"');
  if (guard) out.push_back('\'');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    AppendUtf8(out, static_cast<unsigned char>(c));
  }
  if (quote) out.push_back('"');
}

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
      const std::string_view cell = table.Cell(row, c);
      AppendCsvField(out, cell, ReadAsFormula(cell, table.columns()[c].numeric()));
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

void AppendTextRow(std::string& out, const FixtureTable& table, std::uint32_t row) {
  for (std::size_t c = 0; c < table.columns().size(); ++c) {
    if (c) out.push_back('\t');
    const std::string_view cell = table.Cell(row, c);
    if (ReadAsFormula(cell, table.columns()[c].numeric())) out.push_back('\'');
    // A tab or line end of its own would start another cell or row of a paste.
    for (const char ch : cell) out.push_back(ch == '\t' || ch == '\r' || ch == '\n' ? ' ' : ch);
  }
  out.push_back('\n');
}

}  // namespace zelmora
