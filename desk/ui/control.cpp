/*
 * Keeps a form control's settings in the Common record `c_` and mirrors them onto its Qt widget
 * whenever one exists. Setters refuse while the form isn't loaded; otherwise they store the value
 * and then push it to the widget, so build() can replay every setting through applyCommon() later.
 * The event filter installed by watch() turns clicks, mnemonics and key presses into form-level
 * focus moves and key dispatch. beginRaise() and endRaise() keep a nesting count for each event
 * name, stop a user-raised event from re-entering its own running handler, and pair the form's
 * enterHandler() with leaveHandler().
 */
#include "desk/ui/control.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>

#include "desk/ui/form.h"
#include "desk/ui/keys.h"
#include "desk/ui/runtime.h"

namespace velt::ui {

bool detail::ControlFilter::eventFilter(QObject* watched, QEvent* event) {
    // When control_ is null the filter returns false, so every event goes on to the widget
    // untouched.
    return control_ != nullptr && control_->filterEvent(watched, event);
}

// With the high bit clear the value is packed RGB with red in the low byte, so 0x00FF8000 gives
// red 0x00, green 0x80 and blue 0xFF. With the high bit set it names a system colour, taken from
// the application palette; any unlisted name falls back to the button colour.
QColor resolveColor(long color) {
    if ((static_cast<unsigned long>(color) & 0x80000000UL) == 0) {
        return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                      static_cast<int>((color >> 16) & 0xFF));
    }
    QPalette p = QApplication::palette();
    switch (color) {
        case SysColor::ActiveTitleBar:
            return p.color(QPalette::Active, QPalette::Highlight);
        case SysColor::InactiveTitleBar: {
            // Kept apart from the active colour: windows toggle by comparing the two.
            QColor c = p.color(QPalette::Active, QPalette::Mid);
            // darker(130) divides the brightness by 1.3.
            if (c == p.color(QPalette::Active, QPalette::Highlight)) c = c.darker(130);
            return c;
        }
        case SysColor::WindowBackground:
            return p.color(QPalette::Base);
        case SysColor::WindowText:
        case SysColor::MenuText:
            return p.color(QPalette::Text);
        case SysColor::Highlight:
            return p.color(QPalette::Highlight);
        case SysColor::HighlightText:
        case SysColor::TitleBarText:
            return p.color(QPalette::HighlightedText);
        case SysColor::ButtonShadow:
            return p.color(QPalette::Dark);
        case SysColor::GrayText:
            return p.color(QPalette::Disabled, QPalette::Text);
        case SysColor::ButtonText:
            return p.color(QPalette::ButtonText);
        case SysColor::Desktop:
        case SysColor::WindowFrame:
            return p.color(QPalette::Shadow);
        default:
            return p.color(QPalette::Button);
    }
}

Control::Control(Form* form, std::string name, int index)
    : form_(form),
      name_(std::move(name)),
      index_(index),
      guard_(std::make_unique<detail::ControlFilter>(this)) {
    // Registration happens at construction, and the destructor undoes it, so the form's list never
    // holds a destroyed control.
    if (form_ != nullptr) form_->registerControl(this);
}

Control::~Control() {
    if (form_ != nullptr) form_->unregisterControl(this);
}

bool Control::inert() const {
    // While this holds, setters return Refused without reporting anything; only bad values are
    // reported through refuse().
    return form_ == nullptr || !form_->loaded();
}

std::string Control::traceName() const {
    // For form "Main", name "cmdOk" and index 2 this gives "Main.cmdOk(2)". A negative index adds
    // no suffix, and a missing form gives "?.cmdOk".
    std::string n = (form_ ? form_->Name() : std::string("?")) + "." + name_;
    if (index_ >= 0) {
        n += '(';
        n += std::to_string(index_);
        n += ')';
    }
    return n;
}

bool Control::refuse(const std::string& what) {
    runtime().refuse(traceName() + ": " + what);
    // Returns false so that boolean callers can write `return refuse(...)`.
    return false;
}

Status Control::refused(const std::string& what) {
    refuse(what);
    return Status::Refused;
}

Status Control::Move(double left, double top, double width, double height) {
    if (inert()) return Status::Refused;
    // A zero size is accepted. The values are stored even without a widget, so build() applies
    // them later through toPixels().
    if (width < 0 || height < 0) return refused("negative size");
    c_.left = left;
    c_.top = top;
    c_.width = width;
    c_.height = height;
    if (widget_) {
        widget_->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
        widgetMoved();
    }
    return Status::Ok;
}

Status Control::setVisible(bool v) {
    if (inert()) return Status::Refused;
    c_.visible = v;
    if (widget_) widget_->setVisible(v);
    // Runs after the flag and the widget are updated, so canTakeFocusNow() already sees the new
    // state.
    afterStateChange();
    return Status::Ok;
}

Status Control::setEnabled(bool v) {
    if (inert()) return Status::Refused;
    c_.enabled = v;
    if (widget_) widget_->setEnabled(v);
    afterStateChange();
    return Status::Ok;
}

// Hiding or disabling the active control (or its container) moves the focus on.
void Control::afterStateChange() {
    // A hidden form has no focus to move.
    if (form_ == nullptr || !form_->Visible()) return;
    Control* active = form_->ActiveControl();
    // Checks the active control, not this one, because hiding or disabling a container also takes
    // the focus away from a child inside it.
    if (active != nullptr && !active->canTakeFocusNow()) form_->focusLost(*active);
}

Status Control::setToolTipText(const std::string& v) {
    if (inert()) return Status::Refused;
    c_.toolTip = v;
    if (widget_) widget_->setToolTip(QString::fromStdString(v));
    return Status::Ok;
}

Status Control::setTag(const std::string& v) {
    if (inert()) return Status::Refused;
    c_.tag = v;
    return Status::Ok;
}

Status Control::setTabIndex(int v) {
    if (inert()) return Status::Refused;
    if (v < 0) return refused("TabIndex below 0");
    c_.tabIndex = v;
    // Once any control sets this flag, the form orders tabbing by TabIndex instead of by reading
    // order.
    c_.tabIndexSet = true;
    return Status::Ok;
}

Status Control::setTabStop(bool v) {
    if (inert()) return Status::Refused;
    c_.tabStop = v;
    return Status::Ok;
}

Status Control::setHelpContextID(long v) {
    if (inert()) return Status::Refused;
    c_.helpContextId = v;
    return Status::Ok;
}

Status Control::setForeColor(long v) {
    if (inert()) return Status::Refused;
    c_.foreColor = v;
    // The flag lets applyColors() leave the inherited palette alone until a colour is assigned.
    c_.foreSet = true;
    applyColors();
    return Status::Ok;
}

Status Control::setBackColor(long v) {
    if (inert()) return Status::Refused;
    c_.backColor = v;
    c_.backSet = true;
    applyColors();
    return Status::Ok;
}

Status Control::setFontBold(bool v) {
    if (inert()) return Status::Refused;
    c_.fontBold = v;
    applyFont();
    return Status::Ok;
}

Status Control::setFontSize(double v) {
    if (inert()) return Status::Refused;
    // Accepted range is above 0 up to 2048 inclusive, so 0 and negative sizes are reported as
    // refusals.
    if (v <= 0 || v > 2048) return refused("font size out of range");
    c_.fontSize = v;
    c_.fontSizeSet = true;
    applyFont();
    return Status::Ok;
}

Status Control::SetFocus() {
    // Unlike the setters, SetFocus reports a refusal even when the form is unloaded.
    if (inert()) return refused("SetFocus on an unloaded form");
    return form_->codeFocus(*this);
}

void Control::ZOrder() {
    if (widget_) widget_->raise();
}

void Control::Refresh() {
    if (widget_) widget_->repaint();
}

Status Control::setContainer(Control& container, int page) {
    if (inert()) return Status::Refused;
    // The container must be a container, belong to the same form and not be this control.
    if (!container.isContainer() || container.form_ != form_ || &container == this) {
        return refused("not a container");
    }
    container_ = &container;
    page_ = page;
    // The widget is reparented only when both the widget and the container's area exist;
    // applyCommon() then reapplies the geometry relative to the new parent.
    if (widget_ && container.childArea(page) != nullptr) {
        widget_->setParent(container.childArea(page));
        applyCommon();
    }
    return Status::Ok;
}

QWidget* Control::childArea(int) {
    // The base version ignores the page and returns the widget itself.
    return widget_;
}

bool Control::pageShown(int) const {
    return true;
}

bool Control::visibleChain() const {
    // True only if this control and every container above it are visible, and each control's page
    // is shown in its container.
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->c_.visible) return false;
        if (c->container_ != nullptr && !c->container_->pageShown(c->page_)) return false;
    }
    return true;
}

bool Control::enabledChain() const {
    // Pages play no part here; only the enabled flags up the container chain count.
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->c_.enabled) return false;
    }
    return true;
}

bool Control::canTakeFocusNow() const {
    // inert() is checked first, so form_ is never dereferenced when it is null.
    return !inert() && form_->Visible() && takesFocus() && visibleChain() && enabledChain();
}

void Control::build(QWidget* parent) {
    // createWidget() may return null, and then the control keeps its settings with no widget.
    widget_ = createWidget(parent);
    if (widget_) {
        watch(widget_);
        applyCommon();
    }
}

void Control::watch(QWidget* w) {
    w->installEventFilter(guard_.get());
    // NoFocus keeps Qt's own focus off controls that the form never treats as focusable.
    if (!takesFocus()) w->setFocusPolicy(Qt::NoFocus);
}

void Control::teardown() {
    // Only the pointer is dropped here; the widget itself is not deleted.
    widget_ = nullptr;
    // A fresh guard for the next widgets. The old one may be filtering the very event that led
    // here, so it is detached now and deleted with the old widgets, once control is back in the
    // event loop; deleting it drops the Qt connections made for the old widgets.
    guard_->detach();
    guard_.release()->deleteLater();
    guard_ = std::make_unique<detail::ControlFilter>(this);
}

void Control::reset() {
    // Restores the default settings and leaves the control outside any container (page -1) before
    // the subclass resets its own state.
    c_ = Common{};
    container_ = nullptr;
    page_ = -1;
    resetState();
}

void Control::applyCommon() {
    if (!widget_) return;
    // Geometry comes first and widgetMoved() last, so the widgetMoved() hook sees final geometry,
    // font and colours.
    widget_->setGeometry(toPixels(c_.left), toPixels(c_.top), toPixels(c_.width),
                         toPixels(c_.height));
    widget_->setToolTip(QString::fromStdString(c_.toolTip));
    widget_->setEnabled(c_.enabled);
    widget_->setVisible(c_.visible);
    applyFont();
    applyColors();
    widgetMoved();
}

void Control::applyFont() {
    if (!widget_) return;
    QFont f = widget_->font();
    f.setBold(c_.fontBold);
    // An explicit size follows the user's font as the layout does.
    if (c_.fontSizeSet) f.setPointSizeF(c_.fontSize * fontPointScale());
    widget_->setFont(f);
    fontChanged();
}

void Control::applyColors() {
    // Until a colour is set the widget keeps its inherited palette.
    if (!widget_ || (!c_.foreSet && !c_.backSet)) return;
    QPalette p = widget_->palette();
    if (c_.foreSet) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            p.setColor(role, resolveColor(c_.foreColor));
        }
    }
    if (c_.backSet) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            p.setColor(role, resolveColor(c_.backColor));
        }
        // Without auto-fill, many widgets never paint their Window role, and the back colour would
        // not show.
        widget_->setAutoFillBackground(true);
    }
    widget_->setPalette(p);
}

bool Control::running(const char* event) const {
    // True when this event's nesting count is above zero; entries stay in the list once added,
    // with counts that fall back to zero.
    for (const auto& [name, count] : running_) {
        if (name == event && count > 0) return true;
    }
    return false;
}

bool Control::beginRaise(const char* event, Raise kind, const std::string& args) {
    if (form_ == nullptr || !form_->loaded() || form_->designing()) return false;
    // Code raises may nest inside a running handler of the same event; user and other raises are
    // dropped instead.
    if (kind != Raise::Code && running(event)) return false;
    // The observer is told before the count is raised, and only for raises that go ahead.
    if (runtime().eventObserver)
        runtime().eventObserver({form_->Name(), name_, index_, event, args});
    auto it = std::find_if(running_.begin(), running_.end(),
                           [&](const auto& r) { return r.first == event; });
    if (it == running_.end()) {
        running_.emplace_back(event, 1);
    } else {
        ++it->second;
    }
    // Each true return must be matched by one endRaise() so that the form's handler depth
    // balances.
    form_->enterHandler();
    return true;
}

void Control::endRaise(const char* event) {
    for (auto& r : running_) {
        // Decrements the count that beginRaise() incremented for the same name.
        if (r.first == event) --r.second;
    }
    form_->leaveHandler();
}

void Control::handlerFailed(const char* event, const std::string& message) {
    // For form "Main", control "cmdOk" and event "Click" this gives "Main.cmdOk_Click"; the
    // control's index is left out.
    std::string where = (form_ ? form_->Name() : std::string("?")) + "." + name_ + "_" + event;
    runtime().reportHandlerFailure(where, message);
}

int Control::raiseKeyPress(int keyAscii) {
    if (form_ == nullptr) return 0;
    // The form sees the key first, and a 0 from it means the key is swallowed before the control's
    // KeyPress.
    keyAscii = form_->previewKeyPress(keyAscii);
    if (keyAscii == 0) return 0;
    raise("KeyPress", KeyPress, Raise::Code, keyAscii);
    // Returns the code as it stands after the raise; dispatchAscii() hands a non-zero result to
    // userAscii().
    return keyAscii;
}

// Default no-ops for controls that do nothing with typed characters or keys.
void Control::userAscii(int) {}
void Control::userKey(Key) {}

bool Control::filterEvent(QObject* watched, QEvent* event) {
    // Events for any widget other than the current one pass through unchanged.
    if (watched != widget_ || form_ == nullptr || !form_->loaded()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!takesFocus()) return false;
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton && me->button() != Qt::RightButton) return false;
            // A click on the control that already has the focus goes straight to Qt.
            if (form_->ActiveControl() == this) return false;
            // The press moves the focus first; a LostFocus that keeps it drops the press.
            return !form_->userMove(*this, FocusReason::Mouse, [] {});
        }
        case QEvent::Shortcut:
            // A button's "&" mnemonic: a user move, then the button's own action.
            form_->userMove(*this, FocusReason::Mnemonic, [this] { mnemonicAction(); });
            // The Shortcut event is always consumed, whatever userMove() returns.
            return true;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            if ((ke->modifiers() & Qt::AltModifier) && ke->key() >= Qt::Key_A &&
                ke->key() <= Qt::Key_Z) {
                // Alt with a letter is a mnemonic or nothing: never a character for the control
                // (a box would take the letter without its KeyPress check).
                form_->dispatchMnemonic(static_cast<char>('a' + (ke->key() - Qt::Key_A)));
                return true;
            }
            // Named keys are tried before characters, so Tab or Enter reach dispatchKey(). Any key
            // that neither translation knows goes on to the widget.
            if (auto key = translateKey(*ke)) {
                form_->dispatchKey(*key);
                return true;
            }
            if (int ascii = translateAscii(*ke)) {
                form_->dispatchAscii(ascii);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace velt::ui
