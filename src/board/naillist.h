#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/boarderror.h"
#include "board/boardsource.h"
#include "board/filestore.h"

namespace zelmora {

// A nail list: the nails of any board from a CSV file, as the Nails export writes them, in place
// of its files' own.
//
// The file is RFC 4180 CSV: fields between commas, records ended by LF or CR LF, a field in
// double quotes holding commas, line ends and doubled quotes. It is UTF-8 (a byte order mark at
// its start dropped), each character up to U+00FF one byte of the board's texts and any other
// kept as its UTF-8 bytes; a file that is not valid UTF-8 is Latin-1, its bytes as they are.
// The first record names the columns (ASCII case and the blanks at either end aside): "nail",
// "side", "x", "y" and "net" must be among them, "label" may be, others are passed over. Each
// further record is a nail record of its side: "top" or "bottom" (ASCII case aside), x and y
// numbers as the board files write them (the blanks at either end dropped), in the board's
// units; nail, net and label as written, blanks and all. An empty line is passed over. A record
// without a column the header names, a number that does not convert or another side is an
// error naming the file and the line the record begins on, and the list gives no nails.
struct NailList final : FileForm {
  struct Nail {
    std::uint32_t nail, x, y, net, label;  // where each text begins in `texts`
    std::uint32_t end;                     // where the label ends
  };
  std::optional<BoardError> error;
  std::array<std::vector<Nail>, 2> nails;
  std::string texts;

  NailRecord Record(const Nail& n) const {
    const std::string_view t = texts;
    return {t.substr(n.nail, n.x - n.nail), t.substr(n.x, n.y - n.x), t.substr(n.y, n.net - n.y),
            t.substr(n.net, n.label - n.net), t.substr(n.label, n.end - n.label)};
  }
  std::size_t KeptBytes() const override {
    return texts.capacity() + (nails[0].capacity() + nails[1].capacity()) * sizeof(Nail);
  }
};

// Reads a nail list's bytes; `path` names it in the error, which is kept, not raised.
std::shared_ptr<NailList> ReadNailList(std::string_view bytes, const std::string& path);

// A board with the nails of a nail list: every question of its sides is the board's own but
// for the nails, which are the list's. The list is a file of the board like its others: read
// again at the next pass once it changed on disk, and never written by the program.
class NailListBoard final : public OpenedBoard {
 public:
  // Reads the list at once and raises its error (a file that cannot be read, a bad record):
  // then there is no such board, and `board` stays as it was.
  NailListBoard(std::shared_ptr<OpenedBoard> board, std::string list);

  OpenedBoard& board() const { return *board_; }
  // The board without the list, for the viewer to hold again.
  std::shared_ptr<OpenedBoard> Unlisted() const { return board_; }
  const std::string& list() const { return list_; }

  const BoardFormat& format() const override { return board_->format(); }
  const std::string& file() const override { return board_->file(); }
  BoardSource& Source(SideKind side) override { return side == SideKind::Top ? top_ : bottom_; }
  std::vector<std::string> Files() const override;
  std::string SideFile(SideKind side) const override { return board_->SideFile(side); }
  std::optional<BoardUnit> Unit() const override { return board_->Unit(); }
  void Forget() override;
  std::size_t KeptFiles() const override { return board_->KeptFiles() + store_.KeptFiles(); }

  // The list as its file holds it now; raises its error.
  std::shared_ptr<const FileBytes> ListNow();

 private:
  class ListSource final : public BoardSource {
   public:
    ListSource(NailListBoard& board, SideKind side) : board_(board), side_(side) {}
    std::shared_ptr<const SideVersion> Now() override;

   private:
    NailListBoard& board_;
    SideKind side_;
  };
  std::shared_ptr<OpenedBoard> board_;
  std::string list_;
  FileStore store_;
  ListSource top_{*this, SideKind::Top}, bottom_{*this, SideKind::Bottom};
};

}  // namespace zelmora
