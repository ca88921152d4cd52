// The Tab cycle of a window as a keyboard user walks it, and the check that the cycle follows the
// window's reading order: each stop lies below the one before, or on its line and to its right,
// except where it lies in another container (frame, tab page, panel) placed so against the one
// before, or where the form allows the jump to the next column of a grid.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "desk/ui/ui.h"

namespace velt::desk::tab_walk {

// The control's name as the window names it, with its index: "cmdOK", "chkDrum(3)".
inline std::string NameOf(const ui::Control& c) {
    const std::string full = c.traceName();
    return full.substr(full.find('.') + 1);
}

// One key to the widget that has Qt's focus, as the window system delivers it.
inline bool Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return false;
    QTest::keyClick(focused, key, modifiers);
    return true;
}

// The stops Tab visits on the shown form, from its first stop in Tab order round to the last;
// empty when the form has no stop, and (with a failure) when the keys reach no control or never
// come back.
inline std::vector<ui::Control*> Cycle(ui::Form& f, int limit = 200) {
    QApplication::setActiveWindow(f.window());
    std::vector<ui::Control*> seen;
    if (f.ActiveControl() == nullptr) {
        if (f.nextTabStop(nullptr, false) == nullptr) return seen;  // a window with no stop
        ADD_FAILURE() << f.Name() << ": no control has the focus";
        return seen;
    }
    for (int i = 0; i < limit; ++i) {
        ui::Control* c = f.ActiveControl();
        if (!seen.empty() && c == seen.front()) break;
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) {
            ADD_FAILURE() << f.Name() << ": Tab comes back to " << NameOf(*c) << " without passing "
                          << NameOf(*seen.front());
            return {};
        }
        seen.push_back(c);
        if (!Press(Qt::Key_Tab)) {
            ADD_FAILURE() << f.Name() << ": no widget has the focus after " << NameOf(*c);
            return {};
        }
    }
    // Start where the form's Tab order starts, so the wrap from last to first is not a step.
    const std::vector<ui::Control*> order = f.tabOrder();
    auto first = std::min_element(seen.begin(), seen.end(), [&](ui::Control* a, ui::Control* b) {
        return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
    });
    std::rotate(seen.begin(), first, seen.end());
    return seen;
}

inline std::vector<std::string> Names(const std::vector<ui::Control*>& cycle) {
    std::vector<std::string> names;
    for (const ui::Control* c : cycle) names.push_back(NameOf(*c));
    return names;
}

// The control's rectangle in the form's coordinates (twips).
struct Place {
    double left, top, width, height;
};
inline Place PlaceOf(const ui::Control& c) {
    Place p{c.Left(), c.Top(), c.Width(), c.Height()};
    for (const ui::Control* k = c.Container(); k != nullptr; k = k->Container()) {
        p.left += k->Left();
        p.top += k->Top();
    }
    return p;
}

// `next` is read after `prev`, both where the window shows them: on a lower line, or on the same
// line further right. Two controls share a line when the lower one's top lies above the middle of
// the shorter of the two.
inline bool ReadAfter(const ui::Control& prev, const ui::Control& next) {
    const Place a = PlaceOf(prev), b = PlaceOf(next);
    const double band = std::min(a.height, b.height) / 2;
    if (b.top >= a.top + band) return true;
    if (b.top <= a.top - band) return false;
    return b.left > a.left;
}

// A jump the form's layout allows although it goes up: true to let it pass.
using Allowed = std::function<bool(const ui::Control& prev, const ui::Control& next)>;

// The control itself, or the container holding it that lies directly in `container`.
inline const ui::Control* WithinContainer(const ui::Control& c, const ui::Control* container) {
    const ui::Control* k = &c;
    while (k != nullptr && k->Container() != container) k = k->Container();
    return k;
}

// The containers holding the control, innermost first, and the form (nullptr) last.
inline std::vector<const ui::Control*> ContainersOf(const ui::Control& c) {
    std::vector<const ui::Control*> chain;
    for (const ui::Control* k = c.Container(); k != nullptr; k = k->Container()) chain.push_back(k);
    chain.push_back(nullptr);
    return chain;
}

// The steps of the cycle that go against reading order, as "form.prev -> next". A step into or
// out of a container (frame, panel, tab page) may also be read at the level where both lie: the
// frame as a whole against the control or the other frame before it. Two pages of one tab
// control are never read against each other.
inline std::vector<std::string> AgainstReading(const std::vector<ui::Control*>& cycle,
                                               const Allowed& allowed = nullptr) {
    std::vector<std::string> found;
    for (size_t i = 1; i < cycle.size(); ++i) {
        const ui::Control& prev = *cycle[i - 1];
        const ui::Control& next = *cycle[i];
        if (ReadAfter(prev, next) || (allowed && allowed(prev, next))) continue;
        if (prev.Container() != next.Container()) {
            const std::vector<const ui::Control*> outer = ContainersOf(prev);
            const std::vector<const ui::Control*> inner = ContainersOf(next);
            const ui::Control* common = nullptr;
            for (const ui::Control* k : outer) {
                if (std::find(inner.begin(), inner.end(), k) != inner.end()) {
                    common = k;
                    break;
                }
            }
            const ui::Control* a = WithinContainer(prev, common);
            const ui::Control* b = WithinContainer(next, common);
            // From a container into itself (a tab strip to its page) there is nothing to read.
            if (a == nullptr || b == nullptr || a == b) continue;
            if (a->ContainerPage() != b->ContainerPage() || ReadAfter(*a, *b)) continue;
        }
        found.push_back(prev.traceName() + " -> " + NameOf(next));
    }
    return found;
}

}  // namespace velt::desk::tab_walk
