#pragma once
// The shortcut texts of every popup menu the window shows are aligned as it opens: the popups made
// at start, and those made later (a dialog's own, an edit field's, a list's rebuilt submenu).
#include <QObject>

class QMainWindow;
class QMenu;

namespace kestrova::ui {

class PopupFormatter : public QObject {
    Q_OBJECT
  public:
    explicit PopupFormatter(QMainWindow& window);

    // LastPopupWidth: the width the popup formatted last needs.
    int lastPopupWidth() const { return lastPopupWidth_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A menu of the window, or of one of its dialogs, that is not a menu-bar menu.
    bool isPopupOfWindow(const QMenu* menu) const;
    void watch(QMenu* menu);

    QMainWindow& window_;
    int lastPopupWidth_ = 0;
};

}  // namespace kestrova::ui
