#pragma once
// The window shown while the program starts.
#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TFormSplash;
}

namespace kestrova::ui {

class TFormSplash : public QWidget {
    Q_OBJECT
  public:
    explicit TFormSplash(const std::string& version, QWidget* parent = nullptr);
    ~TFormSplash() override;
    // Shows the window centred on the screen and keeps processing events for pauseMs, so it is
    // painted before the rest of the start-up.
    void showAndPause(int pauseMs);

  private:
    std::unique_ptr<Ui::TFormSplash> ui_;
};

}  // namespace kestrova::ui
