#include "board/textlist.h"

#include <cstddef>
#include <cstring>
#include <functional>

namespace zelmora {

void TextList::AppendElsewhere(const TextHome& home, std::string_view text) {
  // Places are 32 bits: a run of copies that would grow past them starts anew (a copied text
  // ends where the next begins, so that even one longer than 32 bits is held whole).
  constexpr std::size_t kMax = kMaxPlace;
  std::size_t offset = 0;
  bool inHome = false;
  if (home.keep && text.size() <= kMax) {
    const std::less_equal<const char*> le;
    const char* begin = home.bytes.data();
    const char* end = begin + home.bytes.size();
    if (text.empty()) {
      inHome = true;
    } else if (le(begin, text.data()) && le(text.data() + text.size(), end)) {
      offset = static_cast<std::size_t>(text.data() - begin);
      inHome = offset <= kMax;
    }
  }
  if (inHome) {
    if (runs_.empty() || runs_.back().keep != home.keep ||
        runs_.back().home.data() != home.bytes.data())
      runs_.push_back({pieces_.size(), home.keep, home.bytes, std::string()});
  } else {
    if (runs_.empty() || runs_.back().keep || runs_.back().own.size() + text.size() > kMax)
      runs_.push_back({pieces_.size(), nullptr, {}, std::string()});
    offset = runs_.back().own.size();
    runs_.back().own.append(text);
  }
  pieces_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size())});
  chars_ += text.size();
}

void TextList::AppendJoined(std::string& out, std::string_view before,
                            std::string_view after) const {
  // Sized once and filled by copies: a list of many short names joins at the speed of copying.
  const std::size_t from = out.size();
  out.resize(from + JoinedSize(before, after));
  char* to = out.data() + from;
  char* const end = out.data() + out.size();
  // A short text is copied as a fixed 32 bytes where both sides have them: what lands past its
  // end is written over by the texts after it, as the line is filled to its end.
  constexpr std::size_t kShort = 32;
  const auto put = [&to, end](const char* text, std::size_t n, const char* textEnd) {
    if (n <= kShort && end - to >= std::ptrdiff_t(kShort) &&
        textEnd - text >= std::ptrdiff_t(kShort))
      std::memcpy(to, text, kShort);
    else
      std::memcpy(to, text, n);
    to += n;
  };
  const auto separator = [&to](std::string_view s) {
    if (s.size() == 1) {
      *to++ = s[0];
    } else {
      std::memcpy(to, s.data(), s.size());
      to += s.size();
    }
  };
  for (std::size_t k = 0; k < runs_.size(); ++k) {
    const Run& run = runs_[k];
    const char* base = run.keep ? run.home.data() : run.own.data();
    const char* baseEnd = base + (run.keep ? run.home.size() : run.own.size());
    const std::size_t last = k + 1 < runs_.size() ? runs_[k + 1].first : pieces_.size();
    for (std::size_t i = run.first; i < last; ++i) {
      const std::size_t at = pieces_[i].offset;
      const std::size_t length = run.keep
                                     ? pieces_[i].length
                                     : (i + 1 < last ? pieces_[i + 1].offset : run.own.size()) - at;
      if (!before.empty()) separator(before);
      put(base + at, length, baseEnd);
      if (!after.empty()) separator(after);
    }
  }
}

}  // namespace zelmora
