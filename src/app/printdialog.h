#pragma once

#include <optional>
#include <utility>

#include "print/boardpages.h"

class QPrinter;
class QWidget;

namespace zelmora {

// What the pages of "Export PDF..." show; no answer when the user cancels.
class PageDialog {
 public:
  virtual ~PageDialog() = default;
  virtual std::optional<PageRequest> Execute() = 0;
};

// The dialog of the page options.
class PageOptionsAsker : public PageDialog {
 public:
  explicit PageOptionsAsker(QWidget* parent) : parent_(parent) {}
  std::optional<PageRequest> Execute() override;

 private:
  QWidget* parent_;
};

// Answers with the options given beforehand, once; afterwards, and without them, it cancels: the
// scripted sessions choose so.
class AnsweringPageDialog : public PageDialog {
 public:
  void Answer(std::optional<PageRequest> request) { answer_ = std::move(request); }
  std::optional<PageRequest> Execute() override { return std::exchange(answer_, std::nullopt); }

 private:
  std::optional<PageRequest> answer_;
};

// "Print...": chooses the printer, its paper and what the pages show; no answer when the user
// cancels.
class PrintDialog {
 public:
  virtual ~PrintDialog() = default;
  // `printer` comes turned as the board is best shown, and leaves as the user set it up.
  virtual std::optional<PageRequest> Execute(QPrinter& printer) = 0;
};

// The platform's print dialog, with the page options as a tab of its own.
class PlatformPrintDialog : public PrintDialog {
 public:
  explicit PlatformPrintDialog(QWidget* parent) : parent_(parent) {}
  std::optional<PageRequest> Execute(QPrinter& printer) override;

 private:
  QWidget* parent_;
};

}  // namespace zelmora
