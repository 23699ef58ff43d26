#include "windows/formwindow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "paint/fontfamily.h"
#include "windows/tpanel.h"

namespace zelmora {

namespace {

constexpr const char* kFontHeight = "formFontHeight";

// The rows a line of text can take: its ascent, whole as the baseline is placed, and its
// descent rounded up, so that a descender reaching the font's descent is not cut.
int CellHeight(const QFont& f) {
  return QFontMetrics(f).ascent() + int(std::ceil(QFontMetricsF(f).descent()));
}

// The face and style of `f` at the largest pixel size whose cell fits in `height`. A cell is
// about a fifth higher than its em in the usual faces, so the search starts at the height and
// goes down; it goes up again for a face whose cells are lower than their ems.
QFont CellFont(QFont f, int height) {
  int px = std::max(height, 1);
  f.setPixelSize(px);
  while (px > 1 && CellHeight(f) > height) f.setPixelSize(--px);
  for (QFont up = f; px < 4 * height; f = up) {
    up.setPixelSize(++px);
    if (CellHeight(up) > height) break;
  }
  return f;
}

}  // namespace

LayoutRatio LayoutRatio::Fitting(QSize window) {
  constexpr int kDesignWidth = 800, kDesignHeight = 600;
  const std::int64_t w = std::max(window.width(), 1), h = std::max(window.height(), 1);
  if (w * kDesignHeight <= h * kDesignWidth) return {int(w), kDesignWidth};
  return {int(h), kDesignHeight};
}

int LayoutRatio::operator()(int v) const {
  if (m == d) return v;
  // In 64 bits: the products overflow an int long before any window is that large.
  const std::int64_t p = std::int64_t{v} * m;
  return static_cast<int>((p >= 0 ? p + d / 2 : p - d / 2) / d);
}

QFont FormFont(const ControlFont& font) {
  QFont f = FaceFont(font.face);
  f.setBold(font.style & kBold);
  f.setItalic(font.style & kItalic);
  f.setUnderline(font.style & kUnderline);
  return CellFont(f, font.height);
}

void SetFormFont(QWidget* w, const ControlFont& font) {
  w->setFont(FormFont(font));
  w->setProperty(kFontHeight, font.height);
}

int FormFontHeight(const QWidget* w) {
  return w->property(kFontHeight).toInt();
}

void SetFormFontHeight(QWidget* w, int height) {
  w->setFont(CellFont(w->font(), height));
  w->setProperty(kFontHeight, height);
}

void SetBackground(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void SetTextColour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  w->setPalette(p);
}

TPanel* MakePanel(QWidget* parent, const char* name, QRect geometry, const QColor& background,
                  const QString& caption) {
  auto* panel = new TPanel(parent, caption);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setGeometry(geometry);
  SetBackground(panel, background);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                  const QColor& colour, const ControlFont& font) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  SetFormFont(label, font);
  SetTextColour(label, colour);
  label->setGeometry(geometry);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  // At most 32,767 characters, however they come (typed, pasted or set), as the desktop's edit
  // boxes hold by default.
  edit->setMaxLength(kMaxEditLength);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                        const ControlFont& font) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  SetFormFont(button, font);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

char KeyChar(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0;
    default:
      break;
  }
  const QString text = e.text();
  if (text.isEmpty() || text[0].unicode() > 0xff) return 0;
  return char(text[0].unicode());
}

std::string EditBytes(const QLineEdit* edit) {
  return edit->text().toLatin1().toStdString();
}

void ShowEditBytes(QLineEdit* edit, const std::string& bytes) {
  const QString text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  if (edit->text() != text) edit->setText(text);
}

FormWindow::FormWindow(WindowHost& host, QWidget* parent, const char* name, const QString& caption,
                       QSize size, Placement placement, Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Tool | extraFlags), host_(host), placement_(placement) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(caption);
  setWindowModality(Qt::NonModal);
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(size);
}

QPoint FormWindow::CentredPos() const {
  const QSize screen = host_.ScreenSize();
  return QPoint((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void FormWindow::PlaceAsShown() {
  if (!isVisible() && placement_ == Placement::DesktopCentre) move(CentredPos());
}

// Placed before it is mapped, so a centred window never shows itself elsewhere first.
void FormWindow::setVisible(bool visible) {
  if (visible && !isVisible() && placement_ == Placement::DesktopCentre) move(CentredPos());
  QWidget::setVisible(visible);
}

void FormWindow::RouteKeys(QLineEdit* edit, std::function<bool(char)> handler) {
  edit->installEventFilter(this);
  routes_.emplace_back(edit, std::move(handler));
}

void FormWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    if (escapeCloses_) hide();
    return;
  }
  QWidget::keyPressEvent(e);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  for (const auto& [object, handler] : routes_) {
    if (object != watched) continue;
    const char key = KeyChar(*static_cast<QKeyEvent*>(event));
    return key != 0 && handler(key);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
