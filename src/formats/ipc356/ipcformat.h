#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "board/boardformat.h"
#include "board/filestore.h"

namespace zelmora {

// IPC-D-356(A) bare-board test netlists, as every CAD tool writes them: one file holds both
// sides. Known by their first line, whatever their name.
class IpcFormat final : public BoardFormat {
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

const IpcFormat& Ipc356Format();

class IpcBoard;

// One side of an IPC-D-356 board, read from the one file.
class IpcSource final : public BoardSource {
 public:
  IpcSource(IpcBoard& board, SideKind side) : board_(board), side_(side) {}
  std::shared_ptr<const SideVersion> Now() override;

 private:
  IpcBoard& board_;
  SideKind side_;
};

class IpcBoard final : public OpenedBoard {
 public:
  IpcBoard(std::string path, std::unique_ptr<FileStore> store);

  const BoardFormat& format() const override { return Ipc356Format(); }
  const std::string& file() const override { return path_; }
  BoardSource& Source(SideKind side) override { return side == SideKind::Top ? top_ : bottom_; }
  std::vector<std::string> Files() const override { return {path_}; }
  void Forget() override { store_->Clear(); }
  std::size_t KeptFiles() const override { return store_->KeptFiles(); }
  // The file's coordinates become inches.
  // Read in inches, whatever unit the file states.
  std::optional<BoardUnit> Unit() const override { return BoardUnit{"in", 25.4}; }

  FileStore& store() { return *store_; }
  // Its store, for the board that takes its place; it keeps nothing afterwards.
  std::unique_ptr<FileStore> HandOver();

 private:
  std::string path_;
  std::unique_ptr<FileStore> store_;
  IpcSource top_{*this, SideKind::Top}, bottom_{*this, SideKind::Bottom};
};

}  // namespace zelmora
