#include "desk/ui/help/help_placement.h"

#include <algorithm>
#include <array>

namespace velt::ui {

namespace {

// `r` moved (not resized) so that it lies on `screen`; `r` is never larger than the screen.
QRect keptOn(QRect r, const QRect& screen) {
    r.moveLeft(std::clamp(r.left(), screen.left(), screen.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), screen.top(), screen.bottom() + 1 - r.height()));
    return r;
}

long long area(const QRect& r) {
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

}  // namespace

QRect helpPlacement(const QRect& screen, const QRect& owner, const QSize& smallest) {
    // Never smaller than help can be, never larger than the screen.
    const int minWidth = std::min(smallest.width(), screen.width());
    const int minHeight = std::min(smallest.height(), screen.height());
    const int wantWidth = std::clamp(kHelpPreferredFrame.width(), minWidth, screen.width());
    const int wantHeight = std::clamp(kHelpPreferredFrame.height(), minHeight, screen.height());

    const int roomRight = screen.right() - owner.right();
    const int roomLeft = owner.left() - screen.left();
    const int roomBelow = screen.bottom() - owner.bottom();
    const int roomAbove = owner.top() - screen.top();

    // A column beside the owner: as wide as the room allows (at least the smallest width); when
    // narrower than help likes, as tall as the screen.
    auto column = [&](int room, bool right) {
        const int width = std::clamp(room, minWidth, wantWidth);
        const int height = width < wantWidth ? screen.height() : wantHeight;
        QRect r(0, owner.top(), width, height);
        r.moveLeft(right ? owner.right() + 1 : owner.left() - width);
        return keptOn(r, screen);
    };
    // A band above or below it, the same way.
    auto band = [&](int room, bool below) {
        const int height = std::clamp(room, minHeight, wantHeight);
        const int width = height < wantHeight ? screen.width() : wantWidth;
        QRect r(owner.left(), 0, width, height);
        r.moveTop(below ? owner.bottom() + 1 : owner.top() - height);
        return keptOn(r, screen);
    };
    // The least covering; among those, one at help's own size before a squeezed one, then in
    // this order: right, left, below, above.
    const std::array<QRect, 4> choices = {column(roomRight, true), column(roomLeft, false),
                                          band(roomBelow, true), band(roomAbove, false)};
    auto squeezed = [&](const QRect& r) {
        return r.width() < wantWidth || r.height() < wantHeight;
    };
    QRect best = choices[0];
    for (const QRect& r : choices) {
        const long long cover = area(r & owner), bestCover = area(best & owner);
        if (cover < bestCover || (cover == bestCover && squeezed(best) && !squeezed(r))) best = r;
    }
    return best;
}

}  // namespace velt::ui
