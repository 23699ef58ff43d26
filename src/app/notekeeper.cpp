/*
 * Keeps the notes on a board's items in a CSV file beside the board, and shows them in the fixture
 * window and in tips. Load must come after a board was chosen, since it takes the file's name from
 * it; until then an edit raises an error. An edit goes from the menu or the fixture window through
 * Ask to Set, which writes the whole file first and takes the new notes over only when that
 * worked.
 */
#include "app/notekeeper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDateTime>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/replacefile.h"
#include "app/tfrm_main.h"
#include "board/boarderror.h"
#include "windows/tfrm_fixture.h"

namespace zelmora {

namespace {

QString Latin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::string Now() {
  // Qt writes no offset for a plain local time in ISO form; as a time with a fixed offset it ends
  // in, say, "+02:00", so the stamp stays clear in another zone.
  return QDateTime::currentDateTime()
      .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
      .toString(Qt::ISODate)
      .toStdString();
}

// The bytes of a regular file of at most `most` bytes; none, with `why` empty, where there is no
// file; none with the reason where it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t most,
                                         std::string& why) {
  why.clear();
  // Not waiting on a pipe nobody writes to.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) why = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (static_cast<std::uintmax_t>(st.st_size) > most) {
    // A shift by 20 turns bytes into whole MiB: 4194304 gives 4.
    why = "larger than " + std::to_string(most >> 20) + " MiB";
  } else {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
      // Checked again while reading, as the file may have grown since fstat gave its size.
      if (bytes.size() > most) {
        why = "larger than " + std::to_string(most >> 20) + " MiB";
        break;
      }
    }
  }
  ::close(fd);
  // A failure halfway drops the bytes already read, so that a caller does not take part of a file
  // for the whole.
  if (!why.empty()) return std::nullopt;
  return bytes;
}

// Indexed by the value of FindKind, so the order must follow that enum.
const char* const kWhat[] = {"nail", "pin", "part", "net"};

}  // namespace

std::optional<std::string> NoteInputDialog::Ask(const QString& what, const std::string& current) {
  QInputDialog dialog(parent_);
  dialog.setWindowTitle(QStringLiteral("Note"));
  dialog.setLabelText(QStringLiteral("Note on %1 (empty removes it):").arg(what));
  dialog.setTextValue(Latin1(current));
  // One line of the characters a board's texts are made of.
  if (auto* edit = dialog.findChild<QLineEdit*>()) {
    // These ranges lie within Latin-1, so toLatin1 below loses nothing that was typed; the edit
    // owns the validator.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x{20}-\\x{7e}\\x{a0}-\\x{ff}]*")), edit));
    edit->setMaxLength(kMaxEditLength);
  }
  // Cancel gives nothing, which leaves the note alone; an accepted empty text is an answer, and
  // removes it.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toLatin1().toStdString();
}

NoteKeeper::NoteKeeper(TFrm_Main& main)
    : QObject(&main), main_(main), asker_(std::make_unique<NoteInputDialog>(&main)), clock_(Now) {
  note1 = main.View1->addAction(QStringLiteral("Note..."));
  note1->setObjectName(QStringLiteral("note1"));
  note1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(note1, &QAction::triggered, this, [this] { main_.Guarded([&] { NoteUnderPointer(); }); });
  main.Frm_Fixture->onNote = [this](FindKind what, const std::string& name, const std::string&) {
    main_.Guarded([&] { Ask(what, name); });
  };
}

// The former asker goes to the caller, who owns it from then on and can put it back later.
std::unique_ptr<NoteAsker> NoteKeeper::SetAsker(std::unique_ptr<NoteAsker> asker) {
  return std::exchange(asker_, std::move(asker));
}

// Only the last extension goes: "/b/x.1.brd" gives "/b/x.1.notes.csv".
std::string NoteKeeper::FileFor(const std::string& board) {
  const std::filesystem::path p(board);
  return (p.parent_path() / (p.stem().string() + ".notes.csv")).string();
}

void NoteKeeper::Load() {
  // First, so that no note of the former board stays on show when no board is chosen or the new
  // one has no notes.
  Forget();
  const std::string board = main_.ChosenFile();
  if (board.empty()) return;
  file_ = FileFor(board);
  std::string why;
  const std::optional<std::string> bytes = ReadSmallFile(file_, kMostBytes, why);
  // A missing file leaves `why` empty and passes without a message: a board without notes is no
  // error.
  if (bytes) {
    std::size_t kept = 0;
    notes_ = Notes::FromCsv(*bytes, &kept);
    main_.Frm_Fixture->ShowNotes(notes_);
    if (kept)
      main_.errorBox().Show(file_ + ": " + std::to_string(kept) +
                                (kept == 1 ? " line is" : " lines are") +
                                " no note the viewer can read; kept as it stands",
                            {}, 0);
  } else if (!why.empty()) {
    main_.errorBox().Show("Cannot read " + file_ + ": " + why, {}, 0);
  }
}

void NoteKeeper::Forget() {
  notes_.Clear();
  file_.clear();
  main_.Frm_Fixture->ShowNotes(notes_);
}

bool NoteKeeper::Set(FindKind what, const std::string& name, const std::string& text) {
  if (file_.empty()) throw std::runtime_error("No board is open");
  // The edit is made on a copy: if the file cannot be replaced, notes_ and the fixture window
  // still hold what they held before.
  Notes changed = notes_;
  const std::string side = SidesOfItem(main_.Frm_Fixture->Current(), what, name);
  // Nothing changed, so no file is written and the caller gets success.
  if (!changed.Set(what, name, side, text, clock_())) return true;
  const std::vector<std::string> board = main_.BoardFiles();
  if (const std::optional<std::string> why = ReplaceFile(file_, changed.Csv(), board)) {
    main_.WriteFailed(file_, *why);
    return false;
  }
  notes_ = std::move(changed);
  main_.Frm_Fixture->ShowNotes(notes_);
  return true;
}

void NoteKeeper::Ask(FindKind what, const std::string& name) {
  if (file_.empty()) throw std::runtime_error("No board is open");
  const Note* note = notes_.Of(what, name);
  const std::optional<std::string> text = asker_->Ask(
      QString::fromLatin1(kWhat[static_cast<int>(what)]) + QLatin1Char(' ') + Latin1(name),
      note ? note->text : std::string());
  if (text) Set(what, name, *text);
}

void NoteKeeper::NoteUnderPointer() {
  Viewer& v = main_.viewer();
  if (v.DisplayMode == DisplayMode::NoBoard) throw std::runtime_error("No board is open");
  const SideKind side = v.Image1Visible ? SideKind::Top : SideKind::Bottom;
  // The first of the tip's items: the nearer, a nail before the pin it stands on.
  const std::vector<PictureItem> items = ItemsAt(v, side, v.vs.MouseX, v.vs.MouseY);
  if (items.empty()) {
    v.answer = "No pin, nail or part here";
    return;
  }
  Ask(items.front().kind, items.front().name);
}

QString NoteKeeper::Tip(SideKind side, int x, int y) {
  if (!tips) return {};
  try {
    // A line feed goes between lines, not after the last: "a" and "b" give two lines, and no lines
    // at all give an empty tip.
    QString tip;
    for (const std::string& line : TipLines(ItemsAt(main_.viewer(), side, x, y), notes_))
      tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + Latin1(line);
    return tip;
  } catch (const BoardError&) {
    // No error box while the pointer only hovers.
    return {};
  }
}

}  // namespace zelmora
