#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "search/iteminfo.h"
#include "search/notes.h"

class QAction;
class QWidget;

namespace zelmora {

class TFrm_Main;

// Asks for the text of a note.
class NoteAsker {
 public:
  virtual ~NoteAsker() = default;
  // The new text for the item `what` names (empty removes the note), or none where the user
  // cancelled.
  virtual std::optional<std::string> Ask(const QString& what, const std::string& current) = 0;
};

// The desktop's input dialog, taking one line of characters up to U+00FF.
class NoteInputDialog : public NoteAsker {
 public:
  explicit NoteInputDialog(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> Ask(const QString& what, const std::string& current) override;

 private:
  QWidget* parent_;
};

// The board's notes: read from NAME.notes.csv beside the board file when it opens, written there
// on each change as every file the program writes is (never over the board, whole or not at all,
// a failure said); shown in the Fixture window's Notes tab and in the pictures' tool tips.
class NoteKeeper : public QObject {
  Q_OBJECT
 public:
  // The most a notes file may hold.
  static constexpr std::size_t kMostBytes = std::size_t(16) << 20;

  explicit NoteKeeper(TFrm_Main& main);

  // "View" -> "Note..." (Ctrl+N): the note of the item under the pointer, asked for.
  QAction* note1;

  const Notes& notes() const { return notes_; }
  // The notes file of a board file: NAME.notes.csv in its folder, NAME the file's name without
  // its extension.
  static std::string FileFor(const std::string& board);
  // Reads the notes of the board chosen; a file that cannot be read, or holds lines that are no
  // notes, is said in the error box.
  void Load();
  void Forget();
  // Sets the note of an item (an empty text removes it) and writes the file; where that fails
  // it is said and the notes stay as they were: false.
  bool Set(FindKind what, const std::string& name, const std::string& text);
  // Asks for the note of an item, then sets it.
  void Ask(FindKind what, const std::string& name);

  // The tool tip of the picture of `side` at pixel (x, y); empty where nothing is there, and
  // while tips are off (scripted sessions).
  QString Tip(SideKind side, int x, int y);
  bool tips = true;

  std::unique_ptr<NoteAsker> SetAsker(std::unique_ptr<NoteAsker> asker);
  // What a note's `when` says: the local time with its offset, unless set.
  void SetClock(std::function<std::string()> clock) { clock_ = std::move(clock); }

 private:
  void NoteUnderPointer();
  TFrm_Main& main_;
  Notes notes_;
  std::string file_;  // of the board whose notes these are; empty for none
  std::unique_ptr<NoteAsker> asker_;
  std::function<std::string()> clock_;
};

}  // namespace zelmora
