// The main window's commands of a board's other files: the nail list it is given and the board
// pair it is saved as.
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <stdexcept>

#include "app/filenames.h"
#include "app/replacefile.h"
#include "app/tfrm_main.h"
#include "board/naillist.h"
#include "formats/formats.h"
#include "search/baseboard.h"
#include "search/fixturetable.h"

namespace zelmora {

// Each action is inserted in front of one File1 already holds, so close1, print1 and exit1 must
// exist before this runs. Actions given the same neighbour keep the order they are made in:
// nails1, then closenails1, then close1.
void TFrm_Main::MakeBoardFileCommands() {
  const auto command = [this](const char* caption, const char* name, QAction* before) {
    auto* a = new QAction(QString::fromUtf8(caption), File1);
    a->setObjectName(QString::fromLatin1(name));
    File1->insertAction(before, a);
    return a;
  };
  nails1 = command("Open nail list...", "nails1", close1);
  closenails1 = command("Close nail list", "closenails1", close1);
  saveas1 = command("Save as board pair...", "saveas1", print1);
  ExportNets = command("Export nets...", "ExportNets", exit1);
  ExportParts = command("Export parts...", "ExportParts", exit1);
}

// A null board reaches neither a dereference nor an error: `shown` guards the call to SavesAsPair,
// and the cast of a null pointer gives null. Closing a list depends on the board's type alone, not
// on the display mode.
void TFrm_Main::ShowBoardFileCommands() {
  const bool shown = viewer_.DisplayMode != DisplayMode::NoBoard && viewer_.board;
  nails1->setEnabled(shown);
  closenails1->setEnabled(dynamic_cast<const NailListBoard*>(viewer_.board.get()) != nullptr);
  saveas1->setEnabled(shown && SavesAsPair(*viewer_.board));
}

// Hands the dialog used until now back to the caller, who can put it back later. nails1Click calls
// the dialog without testing it, so one must be set by then.
std::unique_ptr<OpenDialog> TFrm_Main::SetNailsDialog(std::unique_ptr<OpenDialog> dialog) {
  return std::exchange(NailsDialog1, std::move(dialog));
}

std::unique_ptr<SaveDialog> TFrm_Main::SetFolderDialog(std::unique_ptr<SaveDialog> dialog) {
  return std::exchange(FolderDialog1, std::move(dialog));
}

void TFrm_Main::nails1Click() {
  RequireBoard(viewer_);
  const std::optional<std::string> chosen = NailsDialog1->Execute();
  if (!chosen) return;
  // In place of a list given before; a list that fails to read changes nothing.
  std::shared_ptr<OpenedBoard> board = viewer_.board;
  // A list already in place is taken off first, so the new one wraps the board beneath and lists
  // never stack.
  if (const auto* before = dynamic_cast<const NailListBoard*>(board.get()))
    board = before->Unlisted();
  auto listed = std::make_shared<NailListBoard>(board, *chosen);
  std::size_t nails = 0;
  for (const SideKind side : {SideKind::Top, SideKind::Bottom})
    listed->Source(side).Now()->ForEachNailRun([&](std::span<const PlacedNail> run) {
      // Adds up whole runs over both sides: runs of 3 and 2 nails on top and 4 on the bottom make
      // 9.
      nails += run.size();
      return true;
    });
  // The viewer's board changes only here, after the list is built and counted, so an exception
  // before this point leaves the old board on screen.
  viewer_.board = std::move(listed);
  RedrawView();
  AnswerWithFile(QStringLiteral("%1 %2 from %3")
                     .arg(QString::fromStdString(GroupedNumber(nails)),
                          nails == 1 ? QStringLiteral("nail") : QStringLiteral("nails"),
                          OnOneLine(QFileInfo(DisplayName(*chosen)).fileName())));
}

void TFrm_Main::closenails1Click() {
  const auto* listed = dynamic_cast<const NailListBoard*>(viewer_.board.get());
  if (!listed) return;
  viewer_.board = listed->Unlisted();
  // The list is dropped even while no board is displayed; only the redraw is skipped then.
  if (viewer_.DisplayMode != DisplayMode::NoBoard) RedrawView();
}

void TFrm_Main::saveas1Click() {
  RequireBoard(viewer_);
  // The same condition that enables saveas1, tested again so that the handler does not rely on the
  // menu's state, and before the user is asked for a folder.
  if (!SavesAsPair(*viewer_.board)) throw std::runtime_error("The board is a board pair already");
  const std::string name = PairBoardFileName(*viewer_.board);
  const std::optional<std::string> folder = FolderDialog1->Execute(name);
  if (!folder) return;
  // Both sides as their files hold them now, read before anything is written.
  const std::shared_ptr<const SideVersion> top = viewer_.board->Source(SideKind::Top).Now();
  const std::shared_ptr<const SideVersion> bottom = viewer_.board->Source(SideKind::Bottom).Now();
  // Makes plain concatenation with a file name work: "/tmp/a" becomes "/tmp/a/", while "/" stays
  // as it is.
  const std::string dir = folder->ends_with('/') ? *folder : *folder + "/";
  const std::vector<std::string> board = BoardFiles();
  // Only the top file's name is taken from the board; the bottom file's name does not depend on
  // it.
  const auto pathOf = [&](SideKind side) {
    return dir + (side == SideKind::Top ? name : PairBottomFileName());
  };
  // Neither file is written where one of them is a file of the board on screen.
  for (const SideKind side : {SideKind::Bottom, SideKind::Top})
    if (IsOneOf(pathOf(side), board)) {
      // Both paths are tested in a loop of their own, so a clash on the second one is found before
      // the first is written.
      WriteFailed(pathOf(side), kBoardOnScreen);
      return;
    }
  // The bottom file first: where it fails, the folder's board file stays as it was.
  for (const SideKind side : {SideKind::Bottom, SideKind::Top}) {
    const std::string path = pathOf(side);
    const SideVersion& version = side == SideKind::Top ? *top : *bottom;
    const auto pair = [&](const Put& put) { WritePairSide(*viewer_.board, version, side, put); };
    // An empty result lets the loop go on; a reason ends the command before the success message.
    if (const std::optional<std::string> reason = ReplaceFile(path, pair, board)) {
      WriteFailed(path, *reason);
      return;
    }
  }
  AnswerWithFile(QStringLiteral("Saved as the board pair %1 and %2")
                     .arg(OnOneLine(QFileInfo(DisplayName(dir + name)).fileName()),
                          QString::fromStdString(PairBottomFileName())));
}

}  // namespace zelmora
