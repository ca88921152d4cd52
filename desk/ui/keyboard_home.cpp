#include "desk/ui/keyboard_home.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "desk/ui/form.h"
#include "desk/ui/forms.h"

namespace velt::ui {

namespace {

bool takesKeys(const QWidget* w) {
    return w != nullptr && w->isVisible() && w->isEnabled();
}

// The shown form whose window `w` is; null for another window (a box, help) or a closed form.
Form* formOf(const QWidget* w) {
    for (Form* f : forms::instances())
        if (f->loaded() && f->Visible() && f->window() == w) return f;
    return nullptr;
}

bool ownedByAnother(const Form& f) {
    const QWindow* handle = f.window()->windowHandle();
    return handle != nullptr && handle->transientParent() != nullptr;
}

}  // namespace

QWidget* keyboardHome(QWidget* owner) {
    if (owner != nullptr) owner = owner->window();
    if (takesKeys(owner)) return owner;
    Form* modal = nullptr;
    Form* main = nullptr;
    for (Form* f : forms::instances()) {
        if (!f->loaded() || !f->Visible() || !takesKeys(f->window())) continue;
        if (f->modal()) {
            if (modal == nullptr || f->shownOrder() > modal->shownOrder()) modal = f;
        } else if (!ownedByAnother(*f)) {
            if (main == nullptr || f->shownOrder() < main->shownOrder()) main = f;
        }
    }
    if (modal != nullptr) return modal->window();
    return main != nullptr ? main->window() : nullptr;
}

void returnKeyboardTo(QWidget* window, QWidget* control) {
    // Activation first: a widget's setFocus in an inactive window only notes it for later.
    window->activateWindow();
    if (control != nullptr && control->window() == window && takesKeys(control))
        control->setFocus(Qt::ActiveWindowFocusReason);
}

void giveKeyboardBack(QWidget* owner) {
    QWidget* home = keyboardHome(owner);
    if (home == nullptr) return;
    QWidget* control = home->focusWidget();
    if (Form* f = formOf(home); f != nullptr && f->ActiveControl() != nullptr)
        control = f->ActiveControl()->widget();
    returnKeyboardTo(home, control);
}

}  // namespace velt::ui
