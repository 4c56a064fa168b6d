/*
 * Reduces a Qt key press to the key, the letter and the Ctrl flag that the list bindings work
 * with; Shift and Alt are dropped.
 */
#pragma once
// A Qt key press as the list bindings name it.
#include <QKeyEvent>

#include "ListKeys.h"

namespace kestrova::ui {

inline KeyStroke StrokeOf(const QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int key = e->key();
    switch (key) {
        case Qt::Key_F3:
            return {Key::F3, 0, ctrl};
        case Qt::Key_Delete:
            return {Key::Delete, 0, ctrl};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {Key::Enter, 0, ctrl};
        case Qt::Key_Insert:
            return {Key::Insert, 0, ctrl};
        case Qt::Key_Space:
            return {Key::Space, 0, ctrl};
        default:
            break;
    }
    // Qt's letter codes are consecutive, so Key_D gives 'A' + 3 = 'D', whether or not Shift is
    // held.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return {Key::Letter, static_cast<char>('A' + (key - Qt::Key_A)), ctrl};
    return {Key::Other, 0, ctrl};
}

}  // namespace kestrova::ui
