#include "ui/components/spatial_focus.h"

#include <QMetaMethod>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {
bool effectivelyVisible(const QQuickItem *item)
{
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0.0)
            return false;
    }
    return true;
}

void collectStops(QQuickItem *item, QQuickItem *skipTrapsOf, std::vector<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || !child->isEnabled() || child->opacity() <= 0.0)
            continue;
        // A nested trap (an open overlay) is its own world.
        if (child != skipTrapsOf && child->property("focusTrap").toBool())
            continue;
        if (child->activeFocusOnTab() && child->width() > 0 && child->height() > 0)
            out.push_back(child);
        collectStops(child, skipTrapsOf, out);
    }
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool isScroller(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

bool isVertical(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isBackward(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Left;
}

// The scroll range of a Flickable along the key's axis.
struct Range {
    qreal pos = 0;
    qreal min = 0;
    qreal max = 0;
};

Range rangeOf(const QQuickItem *flick, int key)
{
    const bool v = isVertical(key);
    const auto real = [flick](const char *name) { return flick->property(name).toReal(); };
    Range r;
    r.pos = real(v ? "contentY" : "contentX");
    r.min = real(v ? "originY" : "originX") - real(v ? "topMargin" : "leftMargin");
    const qreal content = real(v ? "contentHeight" : "contentWidth");
    const qreal view = v ? flick->height() : flick->width();
    r.max = std::max(r.min, real(v ? "originY" : "originX") + content + real(v ? "bottomMargin" : "rightMargin") - view);
    return r;
}

// Whether the container can still scroll the way the key points.
bool canScroll(const QQuickItem *flick, int key)
{
    const Range r = rangeOf(flick, key);
    if (r.max - r.min < 0.5)
        return false;
    return isBackward(key) ? r.pos > r.min + 0.5 : r.pos < r.max - 0.5;
}

void layOut(QQuickItem *flick)
{
    // Views build the delegates of the newly exposed part when they lay out.
    if (flick->metaObject()->indexOfMethod("forceLayout()") >= 0)
        QMetaObject::invokeMethod(flick, "forceLayout");
    flick->ensurePolished();
}

void scrollTo(QQuickItem *flick, int key, qreal pos)
{
    const Range r = rangeOf(flick, key);
    flick->setProperty(isVertical(key) ? "contentY" : "contentX", std::clamp(pos, r.min, r.max));
    layOut(flick);
}

// Scrolling containers that hold the item, innermost first, below the trap.
std::vector<QQuickItem *> scrollersOf(QQuickItem *item, QQuickItem *trap)
{
    std::vector<QQuickItem *> out;
    for (QQuickItem *it = item ? item->parentItem() : nullptr; it && it != trap; it = it->parentItem()) {
        if (isScroller(it))
            out.push_back(it);
    }
    return out;
}

// Whether at least half of the item shows through every clipping ancestor
// below `within` (all of them, and the window, when `within` is null). An
// item scrolled out of its view or lying under a clipped-off header is not.
bool shownWithin(const QQuickItem *item, const QQuickItem *within)
{
    QRectF r = sceneRect(item);
    const qreal area = r.width() * r.height();
    for (const QQuickItem *p = item->parentItem(); p && p != within; p = p->parentItem()) {
        if (p->clip() || isScroller(p))
            r = r.intersected(sceneRect(p));
        if (r.isEmpty())
            return false;
    }
    if (!within) {
        if (const QQuickWindow *w = item->window())
            r = r.intersected(QRectF(0, 0, w->width(), w->height()));
    }
    return !r.isEmpty() && r.width() * r.height() >= area * 0.5 - 0.5;
}

// Where a candidate lies from the focused item for one arrow key.
struct Placement {
    bool ahead = false; // lies in the direction of travel at all
    bool inBeam = false; // overlaps the focused item's extent across the direction
    double nearGap = 0; // distance to its near edge along the direction
    double farGap = 0; // distance to its far edge along the direction
    double score = 0; // nearer and less sideways is lower
};

Placement place(const QRectF &a, const QRectF &b, int key)
{
    Placement p;
    const QPointF ac = a.center();
    const QPointF bc = b.center();
    constexpr double eps = 0.5;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    switch (key) {
    case Qt::Key_Left:
        p.ahead = !(b.right() > a.left() + eps && bc.x() >= ac.x() - eps);
        p.nearGap = std::max(0.0, a.left() - b.right());
        p.farGap = std::max(0.0, a.left() - b.left());
        break;
    case Qt::Key_Right:
        p.ahead = !(b.left() < a.right() - eps && bc.x() <= ac.x() + eps);
        p.nearGap = std::max(0.0, b.left() - a.right());
        p.farGap = std::max(0.0, b.right() - a.right());
        break;
    case Qt::Key_Up:
        p.ahead = !(b.bottom() > a.top() + eps && bc.y() >= ac.y() - eps);
        p.nearGap = std::max(0.0, a.top() - b.bottom());
        p.farGap = std::max(0.0, a.top() - b.top());
        break;
    case Qt::Key_Down:
        p.ahead = !(b.top() < a.bottom() - eps && bc.y() <= ac.y() + eps);
        p.nearGap = std::max(0.0, b.top() - a.bottom());
        p.farGap = std::max(0.0, b.bottom() - a.bottom());
        break;
    default:
        return p;
    }
    double across = 0; // sideways offset, penalised
    if (horizontal) {
        across = b.bottom() < a.top() ? a.top() - b.bottom() : (b.top() > a.bottom() ? b.top() - a.bottom() : 0);
        p.inBeam = b.bottom() > a.top() + eps && b.top() < a.bottom() - eps;
    } else {
        across = b.right() < a.left() ? a.left() - b.right() : (b.left() > a.right() ? b.left() - a.right() : 0);
        p.inBeam = b.right() > a.left() + eps && b.left() < a.right() - eps;
    }
    // Prefer items that overlap sideways; then the closest; centre distance breaks ties.
    const double centreGap = horizontal ? std::abs(bc.y() - ac.y()) : std::abs(bc.x() - ac.x());
    p.score = p.nearGap + across * 4.0 + centreGap * 0.05;
    return p;
}

// Whether `a`, in the focused item's beam, wins over `b`, outside it. Sideways
// the beam always wins (Right from the menu button stays on its row even when
// the tab row below starts nearer); up and down it wins unless `b` lies wholly
// before `a` (a chip's close square between a button and the grid).
bool beamBeats(const Placement &a, const Placement &b, int key)
{
    if (!a.inBeam || b.inBeam)
        return false;
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        return true;
    return a.nearGap < b.farGap;
}

// The best stop from `from` among the trap's stops that lie inside `scope`
// (everywhere when null) and show through the clipping below `scope`.
QQuickItem *bestIn(QQuickItem *from, QQuickItem *trap, QQuickItem *scope, int key)
{
    std::vector<QQuickItem *> stops;
    collectStops(trap, trap, stops);
    const QRectF a = sceneRect(from);
    QQuickItem *best = nullptr;
    Placement bestPlace;
    for (QQuickItem *candidate : stops) {
        if (candidate == from || from->isAncestorOf(candidate) || candidate->isAncestorOf(from))
            continue;
        if (scope && !scope->isAncestorOf(candidate))
            continue;
        if (!effectivelyVisible(candidate) || !shownWithin(candidate, scope))
            continue;
        const Placement p = place(a, sceneRect(candidate), key);
        if (!p.ahead)
            continue;
        const bool better = !best || beamBeats(p, bestPlace, key) || (!beamBeats(bestPlace, p, key) && p.score < bestPlace.score);
        if (better) {
            best = candidate;
            bestPlace = p;
        }
    }
    return best;
}

// Brings the item into the view of every scrolling container that holds it.
void reveal(QQuickItem *item, QQuickItem *trap)
{
    for (QQuickItem *flick : scrollersOf(item, trap)) {
        const QRectF r = item->mapRectToItem(flick, QRectF(0, 0, item->width(), item->height()));
        for (const int key : {int(Qt::Key_Down), int(Qt::Key_Right)}) {
            const bool v = isVertical(key);
            const qreal start = v ? r.top() : r.left();
            const qreal end = v ? r.bottom() : r.right();
            const qreal view = v ? flick->height() : flick->width();
            const qreal pos = rangeOf(flick, key).pos;
            if (start < 0)
                scrollTo(flick, key, pos + start);
            else if (end > view)
                scrollTo(flick, key, pos + std::min(start, end - view));
        }
    }
}

QQuickItem *pick(QQuickItem *from, int key, bool mayScroll)
{
    if (!from)
        return nullptr;
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return nullptr;
    QQuickItem *trap = SpatialFocus::trapOf(from);
    // A layout that changed since the last frame still holds its old
    // geometry until polished: measure what the next frame shows.
    SpatialFocus::polishTree(trap);
    // Within the focused item's scrolling containers first, innermost out:
    // a container is left only at its real edge, and a stop that it holds
    // out of view counts (it scrolls in when focused).
    for (QQuickItem *container : scrollersOf(from, trap)) {
        for (int step = 0; step < 200; ++step) {
            if (QQuickItem *hit = bestIn(from, trap, container, key))
                return hit;
            if (!mayScroll || !canScroll(container, key))
                break;
            // Nothing built that way yet: scroll on by about one item.
            const qreal stride = std::max<qreal>(40, (isVertical(key) ? from->height() : from->width()) / 2);
            const qreal pos = rangeOf(container, key).pos;
            scrollTo(container, key, isBackward(key) ? pos - stride : pos + stride);
        }
    }
    return bestIn(from, trap, nullptr, key);
}
} // namespace

void SpatialFocus::polishTree(QQuickItem *root)
{
    if (!root || !root->isVisible())
        return;
    root->ensurePolished();
    for (QQuickItem *child : root->childItems())
        polishTree(child);
}

QQuickItem *SpatialFocus::trapOf(QQuickItem *item)
{
    QQuickItem *last = item;
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (it->property("focusTrap").toBool())
            return it;
        last = it;
    }
    return last; // the window's root item
}

QQuickItem *SpatialFocus::nextStop(QQuickItem *from, int key) const
{
    return pick(from, key, false);
}

bool SpatialFocus::move(QQuickItem *from, int key)
{
    QQuickItem *target = pick(from, key, true);
    if (!target)
        return false;
    target->forceActiveFocus(key == Qt::Key_Left || key == Qt::Key_Up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    reveal(target, trapOf(target));
    return true;
}

QQuickItem *SpatialFocus::firstStop(QQuickItem *trap) const
{
    if (!trap)
        return nullptr;
    polishTree(trap);
    std::vector<QQuickItem *> stops;
    collectStops(trap, trap, stops);
    QQuickItem *best = nullptr;
    QPointF bestPos;
    for (QQuickItem *candidate : stops) {
        if (!effectivelyVisible(candidate) || !shownWithin(candidate, nullptr))
            continue;
        const QPointF p = sceneRect(candidate).topLeft();
        if (!best || p.y() < bestPos.y() - 0.5 || (qAbs(p.y() - bestPos.y()) <= 0.5 && p.x() < bestPos.x())) {
            best = candidate;
            bestPos = p;
        }
    }
    return best;
}

bool SpatialFocus::focusFirst(QQuickItem *trap)
{
    QQuickItem *target = firstStop(trap);
    if (!target)
        return false;
    target->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

bool SpatialFocus::holds(QQuickItem *ancestor, QQuickItem *item) const
{
    return ancestor && item && ancestor->isAncestorOf(item);
}

QQuickItem *SpatialFocus::focusedItemOf(QQuickItem *anyItem) const
{
    return anyItem && anyItem->window() ? anyItem->window()->activeFocusItem() : nullptr;
}

bool SpatialFocus::restoreFocus(QQuickItem *item)
{
    if (!item)
        return false;
    if (item->isEnabled() && effectivelyVisible(item) && !item->property("focusTrap").toBool()) {
        item->forceActiveFocus(Qt::PopupFocusReason);
        return true;
    }
    // The item is gone from view, or was a root that shows no focus.
    QQuickItem *trap = item->property("focusTrap").toBool() ? item : trapOf(item);
    if (!trap || !effectivelyVisible(trap))
        return false;
    trap->forceActiveFocus(Qt::PopupFocusReason);
    return settle(trap);
}

bool SpatialFocus::showsFocus(QQuickItem *trap) const
{
    QQuickItem *focused = focusedItemOf(trap);
    return focused && focused != trap && trap->isAncestorOf(focused) && !focused->property("focusTrap").toBool()
        && effectivelyVisible(focused);
}

bool SpatialFocus::settleNow(QQuickItem *trap)
{
    if (showsFocus(trap))
        return true;
    polishTree(trap);
    auto *start = trap->property("startFocus").value<QQuickItem *>();
    QQuickItem *target = start && start->isEnabled() && effectivelyVisible(start) ? start : nullptr;
    const bool fallback = !target;
    if (!target && !trap->property("waitForStartFocus").toBool())
        target = firstStop(trap);
    if (!target)
        return false;
    // A first stop stands in until the page's own start item is built.
    trap->setProperty("provisionalFocus", QVariant::fromValue(fallback ? target : nullptr));
    target->forceActiveFocus(Qt::OtherFocusReason);
    reveal(target, trapOf(target));
    return true;
}

bool SpatialFocus::settle(QQuickItem *trap)
{
    if (!trap)
        return false;
    if (settleNow(trap))
        return true;
    // Models and loaders fill the page over the next frames. Try again
    // while the focus stays on the bare root (nobody else has taken it).
    constexpr int kFrames = 120;
    constexpr int kFrameMs = 16;
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [this, guard = QPointer<QQuickItem>(trap), weak = std::weak_ptr(attempt)](int left) {
        QQuickItem *t = guard.data();
        if (!t || left <= 0 || !t->isVisible())
            return;
        QQuickItem *focused = focusedItemOf(t);
        if (focused && focused != t)
            return;
        if (settleNow(t))
            return;
        if (auto next = weak.lock())
            QTimer::singleShot(kFrameMs, this, [next, left] { (*next)(left - 1); });
    };
    QTimer::singleShot(kFrameMs, this, [attempt] { (*attempt)(kFrames); });
    return false;
}

bool SpatialFocus::isActivationKey(int key) const
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
}

bool SpatialFocus::isBackKey(int key) const
{
    return key == Qt::Key_Escape || key == Qt::Key_Backspace || key == Qt::Key_Back;
}
