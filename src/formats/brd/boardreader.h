#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/boarderror.h"
#include "board/filestore.h"
#include "board/progress.h"

namespace zelmora {

// The records of a file version, parsed once (parsedboard.h); the reader only hands them on.
class ParsedBoard;

// The section markers of a board file, compared as whole lines.
namespace markers {
inline constexpr std::string_view kOutlineEnd = "1 1 1 1";
inline constexpr std::string_view kPartsEnd = "2 2 2 2";
inline constexpr std::string_view kPadsEnd = "3 3 3 3";
inline constexpr std::string_view kPinsEnd = "4 4 4 4";
inline constexpr std::string_view kNailsEnd = "5 5 5 5";
inline constexpr std::string_view kAll[] = {kOutlineEnd, kPartsEnd, kPadsEnd, kPinsEnd, kNailsEnd};
}  // namespace markers

// What the reading of a board file makes of one version of its bytes: whether a CR is left
// inside a line, and the passes' records (none where one is).
struct BoardForm final : FileForm {
  bool loneCR = false;
  std::shared_ptr<const ParsedBoard> parsed;
  std::size_t KeptBytes() const override;
};

// The byte that ends a board file's text wherever it stands: Ctrl-Z.
inline constexpr char kBoardFileEnd = 26;

// The form of bytes a store read by BoardFileReading (parsedboard.h).
inline const BoardForm& FormOf(const FileBytes& bytes) {
  return static_cast<const BoardForm&>(*bytes.form);
}

// A cursor over a board file's bytes with the reading rules of the format: a line ends at LF,
// a CR before it or anywhere else in the line is dropped, Ctrl-Z ends the file, and reads at
// the end yield an empty line or the number 0 without error.
class BoardReader {
 public:
  // `path` only names the file in errors. With `useParsed`, the passes may take their records
  // from the bytes' parsed form instead of reading them.
  BoardReader(std::shared_ptr<const FileBytes> bytes, std::string path, bool useParsed = true);
  // Over bytes the caller keeps alive (tests, the fuzzer).
  explicit BoardReader(std::string_view bytes, std::string path = {});
  // Over normalised bytes without any CR that the caller keeps alive; `path` as above.
  static BoardReader OverNormalised(std::string_view bytes, std::string path = {});

  BoardReader(BoardReader&&) = default;
  BoardReader& operator=(BoardReader&&) = default;

  bool AtEnd() const { return pos_ >= end_; }
  const std::string& path() const { return path_; }

  // The offset of the reading position in the (normalised) bytes.
  std::size_t offset() const { return pos_; }
  // The size of the (normalised) bytes.
  std::size_t size() const { return end_; }
  // Moves the reading position to `offset`, at most the end.
  void SeekTo(std::size_t offset) { pos_ = offset < end_ ? offset : end_; }
  // The parsed form of the bytes, when the reader may use it; null otherwise.
  const ParsedBoard* parsed() const { return parsed_; }
  // Where the markers end that SkipToMarker finds from the top, found once for `board`'s bytes,
  // which are these: for the readers that parse them.
  void UseMarkersOf(const ParsedBoard& board) { markers_ = &board; }
  // The kept bytes read, if the reader was made over them; null otherwise.
  const std::shared_ptr<const FileBytes>& kept() const { return keep_; }
  // Whether a CR is left inside a line of the bytes read.
  bool loneCR() const { return loneCR_; }
  // Raises "Invalid numeric input" as a read number does, with the reader at `offset`: where
  // the byte reading would have stood when it raised.
  [[noreturn]] void FailNumberAt(std::size_t offset);
  // The error FailNumberAt raises, without moving.
  BoardError NumberErrorAt(std::size_t offset) const;

  // The rest of the current line, without its line end. It stays valid while the reader lives.
  std::string_view ReadLine();
  // Skips every byte <= 32, then converts the token up to the next such byte (at most 64
  // bytes; a longer token leaves its rest for the next read). 0 at the end of the file.
  // Throws BoardError "Invalid numeric input" for a token that is no decimal real.
  double ReadNumber();
  // ReadNumber's token as written (empty at the end of the file), with the same error. It stays
  // valid while the reader lives.
  std::string_view ReadNumberToken();
  // Skips bytes <= 32; false when the end of the file follows them.
  bool SkipBlanks();
  void SkipRestOfLine();
  // Reads lines until one equals `marker` exactly; false when the file ended first.
  bool SkipToMarker(std::string_view marker);

  // A point line: two numbers and the rest of the line. False, with nothing read, when the end
  // of the file comes before the first number.
  bool ReadPoint(double& x, double& y);
  // A box line: x1 x2 y1 y2 and the rest of the line.
  void ReadBox(double& x1, double& x2, double& y1, double& y2);
  // A line of `count` plain numbers (a sign, 1 to 15 digits with at most one point) read at
  // once, as ReadNumber `count` times and SkipRestOfLine read it where all of them lie on the
  // line, the first at its first byte, with blanks between them: the values, and the reader
  // after the line's end within the next 32 bytes. False, with nothing read, for any other line.
  bool ReadUsualLine(double* values, int count);
  // A record of the usual shape read at once, as ReadLine, ReadPoint, ReadLine and ReadLine read
  // it: four lines that end within the next 128 bytes, the second one two plain numbers (a sign,
  // 1 to 15 digits with at most one point) with blanks between them on the line, its first byte
  // no blank.
  // False, with nothing read, for any other record and where the first line equals `end`: the
  // caller then reads it line by line.
  bool ReadUsualPointRecord(std::string_view end, std::string_view& first, double& x, double& y,
                            std::string_view& third, std::string_view& fourth);

 private:
  BoardReader() = default;
  std::shared_ptr<const FileBytes> keep_;
  const BoardForm* form_ = nullptr;
  const char* begin_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::string path_;
  bool loneCR_ = true;
  const ParsedBoard* parsed_ = nullptr;
  const ParsedBoard* markers_ = nullptr;
  // Lines with a lone CR, copied without it; a deque never moves what it holds.
  std::deque<std::string> copies_;
};

// Drops what the reading rules make invisible, so that readers of the kept bytes seldom need to
// copy a line: everything from the first Ctrl-Z on, and every CR that only CRs separate from
// the next LF or the end (a CR before a line feed, or dropped from the text, reads alike).
void NormaliseBoardBytes(std::string& bytes);
// The same over a buffer of `size` bytes in which no Ctrl-Z is left; the new size. `loneCR`
// tells whether a CR stays inside a line.
std::size_t NormaliseCRs(char* bytes, std::size_t size, bool& loneCR);

// The 1-based line of the file that holds byte `offset` of its bytes: one more than the LFs
// before it. Kept bytes keep every LF, so their lines are the file's own. It counts from the
// start, so it is for reporting an error, not for every line read.
std::uint64_t LineAt(std::string_view bytes, std::size_t offset);

// Reading from the bytes reports how far it got once per kBytesAReport bytes passed: a
// comparison a record or line.
class ReadReports {
 public:
  explicit ReadReports(const BoardReader& r) : next_(r.offset() + kBytesAReport) {}
  void operator()(const BoardReader& r) {
    if (r.offset() < next_) return;
    next_ = r.offset() + kBytesAReport;
    ReportProgress(r.path(), r.offset(), r.size());
  }

 private:
  std::size_t next_;
};

}  // namespace zelmora
