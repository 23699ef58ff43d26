/*
 * Registers itself as the progress sink while it lives and puts the previous sink back at the end,
 * so nested indicators must end in reverse order.
 */
#include "app/busyindicator.h"

#include <QGuiApplication>
#include <QStatusBar>

namespace zelmora {

BusyIndicator::BusyIndicator(QStatusBar* bar, int delayMs)
    : bar_(bar), delayMs_(delayMs), outer_(SetProgressSink(this)) {
  timer_.start();
}

BusyIndicator::~BusyIndicator() {
  SetProgressSink(outer_);
  if (!busy_) return;
  // Override cursors stack, so this pops exactly the one pushed when busy_ was set.
  QGuiApplication::restoreOverrideCursor();
  bar_->clearMessage();
}

void BusyIndicator::Progress(std::string_view file, std::uint64_t done, std::uint64_t total) {
  if (!busy_) {
    if (timer_.elapsed() < delayMs_) return;
    busy_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  // Work that reads no file, such as drawing, shows only the cursor.
  if (file.empty()) return;
  // Without a slash, npos + 1 wraps to 0 and the whole name stays.
  const std::string_view name = file.substr(file.rfind('/') + 1);
  const int percent = total == 0 ? 100 : static_cast<int>(std::min(done, total) * 100 / total);
  const QString text = QStringLiteral("Reading %1: %2%")
                           .arg(QString::fromLatin1(name.data(), qsizetype(name.size())))
                           .arg(percent);
  // Reports within the same whole percent stop here, sparing a synchronous repaint.
  if (text == shown_) return;
  shown_ = text;
  bar_->showMessage(text);
  bar_->repaint();
}

}  // namespace zelmora
