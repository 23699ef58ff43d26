#include "windows/formwindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "windows/tpanel.h"

namespace zelmora {

QFont FormFont(const char* face, int pixelHeight, unsigned style) {
  QFont f(QString::fromUtf8(face));
  f.setPixelSize(pixelHeight);
  f.setBold(style & kBold);
  f.setItalic(style & kItalic);
  f.setUnderline(style & kUnderline);
  return f;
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
                  const QColor& colour, const QFont& font) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  SetTextColour(label, colour);
  label->setGeometry(geometry);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  // Qt's default limit would cut long texts; the desktop boxes have none.
  edit->setMaxLength(std::numeric_limits<int>::max());
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                        const QFont& font) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  button->setFont(font);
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

// Placed before it is mapped, so a centred window never shows itself elsewhere first.
void FormWindow::setVisible(bool visible) {
  if (visible && !isVisible() && placement_ == Placement::DesktopCentre) move(CentredPos());
  QWidget::setVisible(visible);
}

void FormWindow::RouteKeys(QLineEdit* edit, std::function<bool(char)> handler) {
  edit->installEventFilter(this);
  routes_.emplace_back(edit, std::move(handler));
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
