#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "board/boardformat.h"
#include "board/filestore.h"

namespace zelmora {

// The board pair: a board file (.brd) for the top side and, beside it, the bottom side's file of
// the same layout, always named "jet.CON".
inline constexpr std::string_view kBottomFileName = "jet.CON";

// The path of the bottom-side file `name` in the folder of `boardFile`: the entry of exactly
// that name if there is one, else the first entry, in byte order of names, that equals `name`
// without regard to ASCII case, else the exact path (which then fails to open as missing). The
// folder's listing is looked up again only when the folder changed.
std::string ResolveBottomFile(const std::string& boardFile, std::string_view name);

class BrdFormat final : public BoardFormat {
 public:
  std::string_view DialogFilter() const override;
  std::vector<std::string> Patterns() const override;
  std::string_view MimeType() const override;
  std::string_view HelpText() const override;
  bool ClaimsName(std::string_view path) const override;
  bool ClaimsContent(std::string_view head) const override;
  std::unique_ptr<OpenedBoard> Open(const std::string& path,
                                    OpenedBoard* replacing = nullptr) const override;
};

const BrdFormat& BoardPairFormat();

class BrdBoard;

// One side of a board pair: the board file, or the bottom file found beside it anew at each
// question. A version holds nothing but the store's bytes (what is parsed of them lives with
// them), so that a file's old bytes go as soon as the store lets them go.
class BrdSource final : public BoardSource {
 public:
  BrdSource(BrdBoard& board, SideKind side) : board_(board), side_(side) {}
  std::shared_ptr<const SideVersion> Now() override;

 private:
  BrdBoard& board_;
  SideKind side_;
};

// A board pair as it was opened: both files read through one store, which keeps the two of them.
class BrdBoard final : public OpenedBoard {
 public:
  // `store` holds what a board before it kept of their files, or is new.
  BrdBoard(std::string path, std::unique_ptr<FileStore> store);

  const BoardFormat& format() const override { return BoardPairFormat(); }
  const std::string& file() const override { return path_; }
  BoardSource& Source(SideKind side) override { return side == SideKind::Top ? top_ : bottom_; }
  std::vector<std::string> Files() const override { return {path_, BottomFile()}; }
  void Forget() override;
  std::size_t KeptFiles() const override { return store_->KeptFiles(); }

  // The bottom file as it is found now.
  std::string BottomFile() const { return ResolveBottomFile(path_, kBottomFileName); }
  FileStore& store() { return *store_; }
  const FileStore& store() const { return *store_; }
  // Its store, for the board that takes its place; it keeps nothing afterwards.
  std::unique_ptr<FileStore> HandOver();
  // Off, the sources read the bytes even where a parsed form could serve them (the two are held
  // against each other in the tests).
  void UseParsed(bool on) { useParsed_ = on; }
  bool useParsed() const { return useParsed_; }

 private:
  std::string path_;
  std::unique_ptr<FileStore> store_;
  BrdSource top_{*this, SideKind::Top}, bottom_{*this, SideKind::Bottom};
  bool useParsed_ = true;
};

}  // namespace zelmora
