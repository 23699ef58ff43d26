#pragma once

#include <QFrame>
#include <QString>

namespace zelmora {

// A raised panel whose caption, if any, sits in its middle beneath its child controls, as a
// desktop panel paints it.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent, const QString& caption = {});

  const QString& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString caption_;
};

}  // namespace zelmora
