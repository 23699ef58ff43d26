#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace zelmora {

// OpenDialog1: chooses the board file. The answer is the file's name as the file system's
// bytes, so that any name opens as chosen; no answer when the user cancels.
class OpenDialog {
 public:
  virtual ~OpenDialog() = default;
  virtual std::optional<std::string> Execute() = 0;
};

// The desktop's file dialog, filtered to the files of each board format, or to `filters` where
// given (a nail list's). It starts at the board chosen last, however it was chosen, and leaves
// the process's current directory alone.
class FileOpenDialog : public OpenDialog {
 public:
  FileOpenDialog(QWidget* parent, std::function<std::string()> lastChosen,
                 QString caption = QString(), std::string filters = {})
      : parent_(parent),
        lastChosen_(std::move(lastChosen)),
        caption_(std::move(caption)),
        filters_(std::move(filters)) {}
  std::optional<std::string> Execute() override;

 private:
  QWidget* parent_;
  std::function<std::string()> lastChosen_;
  QString caption_;
  std::string filters_;
};

// Answers with a name given beforehand, once; afterwards, and without one, it cancels. The
// scripted sessions and a board named on the command line choose their file this way.
class AnsweringOpenDialog : public OpenDialog {
 public:
  void Answer(std::optional<std::string> path) { answer_ = std::move(path); }
  std::optional<std::string> Execute() override { return std::exchange(answer_, std::nullopt); }

 private:
  std::optional<std::string> answer_;
};

// The file an export writes: the name as the file system's bytes; no answer when the user
// cancels. Nothing is written anywhere else.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // `suggested` is the name the dialog offers first.
  virtual std::optional<std::string> Execute(const std::string& suggested) = 0;
};

// A desktop dialog that chooses where the program writes: it opens in the folder of the board
// on screen (`board`), and never lets a file of that board (`untouchable`) be chosen.
class BoardSaveDialog : public SaveDialog {
 public:
  BoardSaveDialog(QWidget* parent, std::function<std::string()> board,
                  std::function<std::vector<std::string>()> untouchable)
      : parent_(parent), board_(std::move(board)), untouchable_(std::move(untouchable)) {}

 protected:
  // The folder of the board on screen, as the dialog shows names; empty without a board.
  QString BoardFolder() const;
  std::vector<std::string> Untouchable() const {
    return untouchable_ ? untouchable_() : std::vector<std::string>();
  }

  QWidget* parent_;

 private:
  std::function<std::string()> board_;
  std::function<std::vector<std::string>()> untouchable_;
};

// The desktop's save dialog, in the folder of the board on screen, showing the files of the
// suggested name's kind (its extension); it asks before replacing a file, and refuses a file of
// the board on screen, saying so and asking again.
class FileSaveDialog : public BoardSaveDialog {
 public:
  using BoardSaveDialog::BoardSaveDialog;
  std::optional<std::string> Execute(const std::string& suggested) override;
};

// As AnsweringOpenDialog, for the exports of the scripted sessions.
class AnsweringSaveDialog : public SaveDialog {
 public:
  void Answer(std::optional<std::string> path) { answer_ = std::move(path); }
  std::optional<std::string> Execute(const std::string&) override {
    return std::exchange(answer_, std::nullopt);
  }

 private:
  std::optional<std::string> answer_;
};

}  // namespace zelmora
