#include "desk/ui/keyboard_home.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "desk/ui/form.h"
#include "desk/ui/forms.h"
#include "desk/ui/system_focus.h"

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

// Sees the keyboard arrive at a window it was handed to. The window manager may still move the
// focus after the hand-over: a window closing under the pointer makes twm, say, put it on the bare
// desktop, and that can come before or after the program's own activation. For a short while
// after the hand-over, whenever the window system has the focus on no window, the window takes
// it again. One hand-over at a time: a newer one ends the older one's watch.
class KeyboardArrival : public QObject {
  public:
    explicit KeyboardArrival(QWidget* window) : QObject(qApp), window_(window) {
        setObjectName(kName);
        QObject::connect(&tick_, &QTimer::timeout, this, [this] { check(); });
        tick_.start(kStepMs);
        check();
    }

    static void watch(QWidget* window) {
        if (qApp == nullptr || !systemFocusKnown()) return;
        for (QObject* o : qApp->findChildren<QObject*>(kName, Qt::FindDirectChildrenOnly))
            if (auto* older = dynamic_cast<KeyboardArrival*>(o)) older->end();
        new KeyboardArrival(window);  // the application object owns it until it ends
    }

  private:
    // Three seconds or more, checked every 20 ms: a window manager under load answers the close
    // of a window within that.
    static constexpr const char* kName = "keyboardArrival";
    static constexpr int kStepMs = 20;
    static constexpr int kChecks = 150;

    void end() {
        tick_.stop();
        setObjectName("");
        deleteLater();
    }
    void check() {
        if (window_.isNull() || !window_->isVisible() || ++checks_ > kChecks) {
            end();
            return;
        }
        if (systemFocus(window_) == SystemFocus::Nowhere) takeSystemFocus(window_);
    }

    QPointer<QWidget> window_;
    QTimer tick_;
    int checks_ = 0;
};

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
    KeyboardArrival::watch(window);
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
