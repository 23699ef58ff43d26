#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/errorbox.h"
#include "app/opendialog.h"
#include "app/printdialog.h"
#include "app/recentfiles.h"
#include "windows/formwindow.h"
#include "windows/host.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;

namespace zelmora {

class SearchDialog;
class TImage;
class TFrm_Nail;
class TFrm_Comp;
class TFrm_Parts;
class Tfrm_content;
class TFrm_About;
class Tfrm_Net;
class TForm8;
class TFrm_Fixture;
class FindControl;
class NoteKeeper;
enum class FixtureTab;
enum class FindKind : std::uint8_t;

// The main window: menu, the two layouts, status lines, navigation keys and mouse, and the
// guard every handler of the program runs under. It owns the shared state and, after itself,
// makes the seven other windows in the order of the main block.
class TFrm_Main : public QMainWindow, public WindowHost {
  Q_OBJECT
 public:
  // `screen` is the desktop the window fits itself to at creation.
  explicit TFrm_Main(QSize screen, QWidget* parent = nullptr);
  // `desk`: the screen's area that windows may take (without the desktop's panels), where the
  // window stands and which it fills at creation.
  explicit TFrm_Main(QRect desk, QWidget* parent = nullptr);
  ~TFrm_Main() override;

  // WindowHost.
  Viewer& viewer() override { return viewer_; }
  bool Guarded(const std::function<void()>& handler) override;
  QSize ScreenSize() const override { return screen_; }

  // Handlers, each run under Guarded by the event that reaches it.
  void open1Click();
  void close1Click();
  // "Compare with...": the board chosen is the old revision of the board on screen.
  void compare1Click();
  void endcompare1Click();
  void exit1Click();
  // The search commands; each dialog's key opens it as its command does.
  void NailClick();
  void CompClick();
  void partsClick();
  void NetsClick();
  void Content1Click();
  void About1Click();
  void whole1Click();
  void side1Click();
  void magnifier1Click();
  void fixture1Click();
  void ExportNailsClick();
  void ExportUncoveredClick();
  void ExportNotesClick();
  void ExportChangesClick();
  void ExportNetsClick();
  void ExportPartsClick();
  // "Open nail list...", "Close nail list", "Save as board pair..." (boardfilecommands.cpp).
  void nails1Click();
  void closenails1Click();
  void saveas1Click();
  void print1Click();
  void pdf1Click();
  // True when the key is consumed.
  bool FormKeyPress(char Key);
  void Image1DblClick();
  void Image2DblClick();
  void Image1MouseMove(int X, int Y);
  void Image2MouseMove(int X, int Y);
  void Image1MouseDown(Qt::MouseButton Button, int X, int Y);
  void Image2MouseDown(Qt::MouseButton Button, int X, int Y);
  void RedrawView();

  // "Open" with `path` chosen in the dialog: the command line's FILE and a dropped board.
  void OpenChosen(const std::string& path);
  // The board named on the command line: opened as if chosen with "Open", errors and all, but a
  // board that fails to draw leaves the start layout, as if it had not been named.
  void OpenAtStart(const std::string& path);
  // Replaces OpenDialog1 and returns the one it held.
  std::unique_ptr<OpenDialog> SetOpenDialog(std::unique_ptr<OpenDialog> dialog);
  // Likewise the dialog "Compare with..." chooses the other revision in.
  std::unique_ptr<OpenDialog> SetCompareDialog(std::unique_ptr<OpenDialog> dialog);
  // Replaces the dialog the exports ask for their file, and returns the one it held.
  std::unique_ptr<SaveDialog> SetSaveDialog(std::unique_ptr<SaveDialog> dialog);
  // Likewise the dialogs that ask what the PDF's pages show and where a print goes.
  std::unique_ptr<PageDialog> SetPageDialog(std::unique_ptr<PageDialog> dialog);
  std::unique_ptr<PrintDialog> SetPrintDialog(std::unique_ptr<PrintDialog> dialog);
  // Likewise the dialog that chooses a nail list, and the one that chooses the folder a board
  // pair is saved in (asked with the pair's board file name).
  std::unique_ptr<OpenDialog> SetNailsDialog(std::unique_ptr<OpenDialog> dialog);
  std::unique_ptr<SaveDialog> SetFolderDialog(std::unique_ptr<SaveDialog> dialog);
  // Where an export that cannot write its file says so, with the file's name and the reason;
  // unset, the error box says it.
  void OnWriteFailed(std::function<void(const std::string&, const std::string&)> report) {
    writeFailed_ = std::move(report);
  }
  ErrorBox& errorBox() { return errorBox_; }
  // Keeps the boards opened last in `store` from now on, and lists those it holds. Unset, the
  // list lives as long as the window.
  void SetRecentStore(std::unique_ptr<RecentStore> store);
  const std::vector<std::string>& RecentFiles() const { return recent_; }
  // The files of the board on screen (the board file and its bottom file) and of the revision it
  // is compared with: nothing the program writes may be any of them. Empty before a board was
  // chosen.
  std::vector<std::string> BoardFiles() const;
  // The board file chosen last, shown or not; empty before the first.
  std::string ChosenFile() const;
  // How long a handler works before it shows that it is busy, and the last progress it showed
  // (for the tests).
  void SetBusyDelay(int ms) { busyDelayMs_ = ms; }
  const QString& LastBusyProgress() const { return lastBusyProgress_; }
  // Once the window manager has framed the window, it shrinks so that the frame too lies within
  // the desk, as a window that fills the desk does; for a few seconds after start.
  void KeepFrameOnDesk();
  // True once the window was closed, which ends the program.
  bool closed() const { return closed_; }
  // The bitmaps the pictures are painted into; viewer().pictures points at these unless a
  // trace sits in between.
  Pictures PaintedPictures() const;
  // The main window and the other seven, in the order they are made.
  std::vector<QWidget*> Windows();
  // Find, its list, its marks and the net lines; the board's notes.
  FindControl& find() { return *find_; }
  NoteKeeper& notes() { return *notes_; }
  // The item's own search, as if its name were typed into its dialog and OK clicked.
  void RunSearch(FindKind kind, const std::string& name);
  // A file that could not be written: to the session's report, else the error box.
  void WriteFailed(const std::string& path, const std::string& reason);

  // The Fixture window sits in the band beside the pictures where that is at least this wide.
  static constexpr int kFixtureBand = 320;
  bool FixtureDocked() const;
  // Where the Fixture window is, in screen pixels: its dock, docked or floating.
  QRect FixtureGeometry() const;

  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* open1;
  QMenu* OpenRecent1;
  QAction* close1;
  QAction* compare1;
  QAction* endcompare1;
  QAction* print1;
  QAction* pdf1;
  QAction* ExportNails;
  QAction* ExportUncovered;
  QAction* ExportChanges;
  QAction* ExportNotes;
  QAction* ExportNets;
  QAction* ExportParts;
  QAction* nails1;
  QAction* closenails1;
  QAction* saveas1;
  QAction* exit1;
  QAction* Nail;
  QAction* Comp;
  QAction* parts;
  QAction* Nets;
  QMenu* View1;
  QAction* whole1;
  QAction* side1;
  QAction* magnifier1;
  QAction* fixture1;
  QMenu* Help1;
  QAction* Content1;
  QAction* About1;

  TImage* Image2;
  TImage* Image1;
  TImage* Image3;
  QLabel* Label1;
  QLabel* Label3;
  QLabel* Label6;
  QLabel* Label2;
  QLabel* Label4;
  // The desktop status bar's fields: the side on screen, the board point under the pointer,
  // the Scale, and what the last search found.
  QLabel* StatusSide;
  QLabel* StatusPoint;
  QLabel* StatusScale;
  QLabel* StatusAnswer;

  // The other windows, in the order they are made.
  TFrm_Nail* Frm_Nail = nullptr;
  TFrm_Comp* Frm_Comp = nullptr;
  TFrm_Parts* Frm_Parts = nullptr;
  Tfrm_content* frm_content = nullptr;
  TFrm_About* Frm_About = nullptr;
  Tfrm_Net* frm_Net = nullptr;
  TForm8* Form8 = nullptr;
  TFrm_Fixture* Frm_Fixture = nullptr;
  // Holds the Fixture window: docked beside the pictures, or floating as a tool window.
  QDockWidget* FixtureDock = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // A move to a screen of another device-pixel ratio draws the pictures for it.
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void MakeMenu();
  void MakeControls();
  // The Fixture window follows the board's files while it is shown; raises the error of a file
  // that cannot be read.
  void FollowFixture();
  void MakeFixtureDock();
  void ShowFixture();
  // Docks the shown Fixture window where the band allows and the user has not floated it, else
  // floats it beside the main window.
  void PlaceFixture();
  // The width right of the pictures, less the margin the design keeps left of them.
  int FixtureBand() const;
  int DockedFixtureWidth() const;
  // Beside the main window where the desk has room, else at the desk's right edge.
  QRect FloatingFixturePlace(QSize size) const;
  QSize FloatingFixtureSize() const;
  void Pick(FixtureTab tab, const std::vector<std::string>& names);
  // A row of the Changes tab: the item's own search, or for one removed, its old place.
  void PickChange(const std::vector<std::string>& cells);
  // Draws the compare's marks on the side shown where it was drawn on since they were last:
  // after every handler, so that they lie over whatever it drew. The changes are found again
  // first where a revision's files changed.
  void ShowChangeMarks();
  // After what the outermost handler drew over the marks: they are on view as they stand.
  void ChangeMarksShown();
  // How often a side's picture (0 top, 1 bottom) was drawn on.
  std::uint64_t Drawn(int side) const;
  // The compare's commands follow whether one is on.
  void ShowCompareCommands();
  // Ends the compare, and its commands with it.
  void EndCompareView();
  void Export(FixtureTab tab);
  // The nail list's and the board pair's commands in the File menu, and whether they apply now.
  void MakeBoardFileCommands();
  void ShowBoardFileCommands();
  // The status bar's answer naming a file the program wrote or read, by its name as the file
  // system has it.
  void AnswerWithFile(const QString& answer);
  // The board's pages as a PDF into `path`, on `paper` or the PDF's own.
  void WritePdf(const std::string& path, const PageRequest& request,
                const std::optional<QPageLayout>& paper);
  // Work that runs past the busy delay shows a busy cursor and its reading's progress.
  void Busy(const std::function<void()>& work);
  void FormCreate();
  void MakeOtherWindows();
  void ConnectHandlers();
  // Places and sizes the controls for a window of `window`: the design's geometry and fonts
  // scaled by min(width / 800, height / 600), always from the design, so that no rounding
  // accumulates from one size to the next.
  void FitControls(QSize window);
  void StartLayout();
  void BoardLayout();
  void SetSearchCommandsEnabled(bool enabled);
  template <typename Window, typename... Args>
  Window* AddWindow(Args&&... args);
  // Makes a search dialog among the other windows, with its command in the menu (before View)
  // and its key typed on this window (0 for none): a search dialog is added here alone. Sets
  // `*command` to the command where given.
  template <typename Dialog>
  Dialog* AddSearch(const char* caption, const char* name, char key, QAction** command = nullptr);
  // Its texts as opening leaves them, then the dialog on screen.
  void OpenSearch(SearchDialog& dialog);
  void ShowWindow(QWidget* w);
  void ReadDialogTexts();
  // Shows the viewer's state in the widgets: status lines, side on screen, pictures, dialog
  // texts and the magnifier.
  void ShowViewer();
  void MakeViewMenu();
  // "Open Recent": each board a command, those no longer there greyed.
  void ShowRecentFiles();
  void MakeStatusBar();
  // The three status lines and the status bar's answer can be selected with the mouse, one at a
  // time, and copied with Ctrl+C; they never take the keyboard from the window.
  void MakeTextsCopyable();
  void CopySelectedText();
  void ShowStatusBar();
  // The status bar takes the spare band below the status lines; a window too low for both
  // shows the controls whole and no status bar.
  void FitStatusBar();
  // "Zelmora", or with a board drawn "Zelmora - NAME (top)" or "... (bottom)".
  void ShowTitle();
  // The wheel on a picture at pixel (x, y): each whole notch zooms about that pixel.
  void PictureWheel(int angleDelta, int x, int y);
  // A press on a picture takes the keyboard from a list docked beside it, so that the typed keys
  // reach the view again.
  void KeysToTheView();
  // A left drag on a picture pans both sides with the pointer once it is past the drag distance.
  void PictureDragStart(Qt::MouseButton button, int x, int y);
  void PictureDragMove(TImage* image, int x, int y);
  void PictureDragEnd(TImage* image);

  // A control of the client area as designed, at 800 x 600.
  struct Designed {
    QWidget* control;
    QRect geometry;
    int fontHeight;  // 0 where the control takes its parent's font
  };
  std::vector<Designed> designed_;
  int designedFontHeight_ = 0;  // the client area's own
  LayoutRatio ratio_;           // the one the controls stand at

  QSize screen_;
  QRect desk_;
  Viewer viewer_;
  ErrorBox errorBox_;
  std::unique_ptr<OpenDialog> OpenDialog1;
  std::unique_ptr<OpenDialog> CompareDialog1;
  std::unique_ptr<SaveDialog> SaveDialog1;
  std::unique_ptr<PageDialog> PageDialog1;
  std::unique_ptr<PrintDialog> PrintDialog1;
  std::unique_ptr<OpenDialog> NailsDialog1;
  std::unique_ptr<SaveDialog> FolderDialog1;
  std::function<void(const std::string&, const std::string&)> writeFailed_;
  std::unique_ptr<RecentStore> recentStore_;
  std::vector<std::string> recent_;
  std::vector<std::unique_ptr<QWidget>> otherWindows_;
  struct Search {
    SearchDialog* dialog;
    QAction* command;
    char key;
  };
  std::vector<Search> searches_;  // in the order they are made, which is the menu's
  bool closed_ = false;
  // The side pictures' drawing counts when the compare's marks were drawn on them last.
  std::array<std::uint64_t, 2> markedAt_{~0ull, ~0ull};
  bool marksCurrent_ = false;  // the side shown has its marks, after the handler
  int busyDelayMs_ = 500;
  QString lastBusyProgress_;
  QAction* copy1 = nullptr;
  QString boardName_;  // the file name the title shows, once its board is drawn
  // An export's answer names its file as the file system does, which the viewer's answer (the
  // board's single bytes) may not hold: shown while the answer is still the one it stands for.
  QString exportAnswer_;
  std::string exportAnswerBytes_;
  int wheelRest_ = 0;  // what a high-resolution wheel turned short of a notch
  struct PictureDrag {
    bool held = false;     // the left button went down on a picture and is not yet up
    bool panning = false;  // past the drag distance
    QPoint from, last;
  };
  PictureDrag drag_;
  bool panRedrawDue_ = false;     // a pan waits for its redraw
  bool frameOnDesk_ = false;      // the frame is still to be fitted to the desk
  bool fixtureShown_ = false;     // shown once: its place is the user's from then on
  bool fixtureWantsDock_ = true;  // docked where the band allows, unless the user floated it
  bool placingFixture_ = false;   // the program, not the user, docks or floats it
  QRect fixtureFloating_;         // where it floated last
  FindControl* find_ = nullptr;
  NoteKeeper* notes_ = nullptr;
  int guardDepth_ = 0;  // handlers running, one within another
};

}  // namespace zelmora
