#include "desk/ui/dialogs/dialog_owner.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QTimer>
#include <QWindow>

#include "desk/ui/forms.h"
#include "desk/ui/keyboard_home.h"

namespace velt::ui {

void attachToOwner(QDialog& dialog) {
    dialog.setAttribute(Qt::WA_QuitOnClose, false);
    QWidget* owner = forms::dialogParent();
    if (owner == nullptr) return;
    owner->winId();  // an owner not on screen yet still gets its platform window
    dialog.winId();
    if (QWindow* handle = dialog.windowHandle()) handle->setTransientParent(owner->windowHandle());
}

namespace {

// Watches the windows a dialog makes as its children; when one hides while the dialog is shown,
// the dialog is activated again and its control that had the focus gets it back.
class OwnBoxWatch : public QObject {
  public:
    explicit OwnBoxWatch(QDialog& dialog) : QObject(&dialog), dialog_(&dialog) {
        dialog.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) child->installEventFilter(this);
        } else if (watched != dialog_ && event->type() == QEvent::Hide) {
            auto* box = static_cast<QWidget*>(watched);
            if (box->isWindow())
                QTimer::singleShot(0, this, [dialog = dialog_] {
                    if (!dialog.isNull() && dialog->isVisible())
                        returnKeyboardTo(dialog, dialog->focusWidget());
                });
        }
        return false;
    }

  private:
    // Held as a widget: the filter still sees the dialog's own events while it is being
    // destroyed, when it is no longer a QDialog.
    QPointer<QWidget> dialog_;
};

}  // namespace

void keysComeBackFromOwnBoxes(QDialog& dialog) {
    new OwnBoxWatch(dialog);  // a child of the dialog
}

FocusComesBack::FocusComesBack() {
    QWidget* owner = forms::dialogParent();
    QWidget* focused = QApplication::focusWidget();
    if (owner == nullptr) {
        window_ = focused != nullptr ? focused->window() : nullptr;
        control_ = focused;
        return;
    }
    // Qt's focus may still sit in a window that has just closed (a modal form whose caller
    // asks a question): then the owner's own focus child is the one to come back to.
    window_ = owner->window();
    control_ =
        focused != nullptr && focused->window() == window_ ? focused : window_->focusWidget();
}

FocusComesBack::~FocusComesBack() {
    if (window_.isNull() || !window_->isVisible() || !window_->isEnabled()) return;
    returnKeyboardTo(window_, control_);
}

}  // namespace velt::ui
