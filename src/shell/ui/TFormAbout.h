/*
 * A small box that shows the program's version and two links, opens a link when the mouse is
 * released on it, and closes on a press elsewhere.
 */
#pragma once
// The about box.
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TFormAbout;
}

namespace kestrova::ui {

class TFormAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TFormAbout(const std::string& version, QWidget* parent = nullptr);
    ~TFormAbout() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    std::unique_ptr<Ui::TFormAbout> ui_;
};

}  // namespace kestrova::ui
