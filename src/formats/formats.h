#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/boardformat.h"

namespace zelmora {

// The formats boards are opened from, in the order the open dialog lists them. The first is the
// one a file no format claims is read as.
std::vector<const BoardFormat*> Formats();

// Adds a format after the program's own, or takes one away again (a test's format of its own).
void RegisterFormat(const BoardFormat& format);
void UnregisterFormat(const BoardFormat& format);

// The format of a file: the first whose name rules claim it, else the first that claims its
// first bytes (where it can be read), else the first.
const BoardFormat& FormatOf(const std::string& path);

// Whether some format claims a file of this name by the name alone.
bool NamedAsBoard(std::string_view path);
// Whether some format claims the file by its name or, where it can be read, its first bytes.
bool OpensAsBoard(const std::string& path);

// The board of `path` in its format, in the place of `replacing` (BoardFormat::Open); nothing is
// read yet.
std::unique_ptr<OpenedBoard> OpenBoard(const std::string& path, OpenedBoard* replacing = nullptr);

// The open dialog's filters, one a format, joined as a file dialog takes them (";;").
std::string DialogFilters();

// What --help says of the files it opens.
std::string HelpText();

// "Save as board pair": a board of another format written as a board pair, so that a tool
// chain of board pairs reads it and the viewer shows the pair as it shows the board.
bool SavesAsPair(const OpenedBoard& board);
// The pair's file names: NAME.brd, NAME the chosen file's name without its extension, and
// "jet.CON".
std::string PairBoardFileName(const OpenedBoard& board);
std::string PairBottomFileName();
// One side's file of the pair, to `put` a piece at a time (formats/brd/brdwriter.h says how
// the pair says what it cannot say as the side has it).
void WritePairSide(const OpenedBoard& board, const SideVersion& side, SideKind kind,
                   const std::function<void(std::string_view)>& put);

}  // namespace zelmora
