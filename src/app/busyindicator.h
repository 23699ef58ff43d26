#pragma once

#include <QElapsedTimer>
#include <QString>

#include "board/progress.h"

class QStatusBar;

namespace zelmora {

// While a handler runs, long work says so: once it has run for half a second, a busy cursor and,
// in the status bar, how far the file in hand has been read. The handler holds the event loop,
// so the bar is painted at once, without handling events. Nothing shows for work that never
// reports (board/progress.h), and short work costs the start of a timer.
class BusyIndicator : public ProgressSink {
 public:
  static constexpr int kDelayMs = 500;
  explicit BusyIndicator(QStatusBar* bar, int delayMs = kDelayMs);
  ~BusyIndicator() override;
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  void Progress(std::string_view file, std::uint64_t done, std::uint64_t total) override;
  // The last progress shown, empty when none was.
  const QString& shown() const { return shown_; }

 private:
  QStatusBar* bar_;
  int delayMs_;
  QElapsedTimer timer_;
  ProgressSink* outer_;
  bool busy_ = false;
  QString shown_;
};

}  // namespace zelmora
