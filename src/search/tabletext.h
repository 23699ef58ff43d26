#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "search/fixturetable.h"

namespace zelmora {

// A table's shown rows as CSV (RFC 4180 quoting, LF line ends, each byte as the UTF-8 of its
// code point) under `header`, the columns given in order: to `put` a few rows at a time, so that
// a list of a million rows is never held whole as text, or as one text. A text that begins with
// = + - @, a tab or a CR, but for a number in a column of numbers, is quoted after an apostrophe,
// so that a spreadsheet keeps it as text and runs no formula.
void WriteTableCsv(const FixtureTable& table, std::string_view header,
                   std::initializer_list<std::size_t> columns,
                   const std::function<void(std::string_view)>& put);
std::string TableCsv(const FixtureTable& table, std::string_view header,
                     std::initializer_list<std::size_t> columns);
// `field` as one CSV field: RFC 4180 quoting, each byte as the UTF-8 of its code point; where
// `guard` is set, quoted after an apostrophe, which a spreadsheet takes for text.
void AppendCsvField(std::string& out, std::string_view field, bool guard);
// The given rows as lines of tab-separated texts, bytes as they are, but for the apostrophe
// before a formula's text, as in the CSV, and a blank for each tab and line end within a text.
void AppendTextRow(std::string& out, const FixtureTable& table, std::uint32_t row);
template <typename Rows>
std::string TableText(const FixtureTable& table, const Rows& rows) {
  std::string out;
  for (const std::uint32_t row : rows) AppendTextRow(out, table, row);
  return out;
}

}  // namespace zelmora
