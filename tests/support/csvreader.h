#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zelmora::test {

// RFC 4180 text read back: fields between commas, quoted ones with doubled quotes inside, LF
// between rows.
struct CsvText {
  std::vector<std::vector<std::string>> rows;
  bool closed = true;   // no quote is left open at the end
  bool quoted = false;  // some field was quoted
};

inline CsvText ReadCsv(const std::string& text) {
  CsvText csv;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = csv.quoted = true;
    } else if (c == ',') {
      row.push_back(std::exchange(field, {}));
    } else if (c == '\n') {
      row.push_back(std::exchange(field, {}));
      csv.rows.push_back(std::exchange(row, {}));
    } else {
      field += c;
    }
  }
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    csv.rows.push_back(std::move(row));
  }
  csv.closed = !quoted;
  return csv;
}

}  // namespace zelmora::test
