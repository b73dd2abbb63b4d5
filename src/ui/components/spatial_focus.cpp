#include "ui/components/spatial_focus.h"

#include <QQuickWindow>
#include <algorithm>
#include <cmath>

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

// Rectangle of the item in scene coordinates, cut to the visible part of
// every clipping ancestor except Flickables (whose off-screen content is
// still a valid target and scrolls into view on focus).
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}
} // namespace

QQuickItem *SpatialFocus::trapOf(QQuickItem *item)
{
    QQuickItem *last = item;
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (it->property("focusTrap").toBool())
            return it;
        last = it;
    }
    return last;  // the window's root item
}

namespace {
// Where a candidate lies from the focused item for one arrow key.
struct Placement {
    bool ahead = false;   // lies in the direction of travel at all
    bool inBeam = false;  // overlaps the focused item's extent across the direction
    double nearGap = 0;   // distance to its near edge along the direction
    double farGap = 0;    // distance to its far edge along the direction
    double score = 0;     // nearer and less sideways is lower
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
    double across = 0;  // sideways offset, penalised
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
} // namespace

QQuickItem *SpatialFocus::nextStop(QQuickItem *from, int key) const
{
    if (!from)
        return nullptr;
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return nullptr;
    QQuickItem *trap = trapOf(from);
    std::vector<QQuickItem *> stops;
    collectStops(trap, trap, stops);

    const QRectF a = sceneRect(from);
    QQuickItem *best = nullptr;
    Placement bestPlace;
    for (QQuickItem *candidate : stops) {
        if (candidate == from || from->isAncestorOf(candidate) || candidate->isAncestorOf(from))
            continue;
        if (!effectivelyVisible(candidate))
            continue;
        const Placement p = place(a, sceneRect(candidate), key);
        if (!p.ahead)
            continue;
        const bool better = !best || beamBeats(p, bestPlace, key)
            || (!beamBeats(bestPlace, p, key) && p.score < bestPlace.score);
        if (better) {
            best = candidate;
            bestPlace = p;
        }
    }
    return best;
}

bool SpatialFocus::move(QQuickItem *from, int key)
{
    QQuickItem *target = nextStop(from, key);
    if (!target)
        return false;
    target->forceActiveFocus(key == Qt::Key_Left || key == Qt::Key_Up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

QQuickItem *SpatialFocus::firstStop(QQuickItem *trap) const
{
    if (!trap)
        return nullptr;
    std::vector<QQuickItem *> stops;
    collectStops(trap, trap, stops);
    QQuickItem *best = nullptr;
    QPointF bestPos;
    for (QQuickItem *candidate : stops) {
        if (!effectivelyVisible(candidate))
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

bool SpatialFocus::isActivationKey(int key) const
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
}

bool SpatialFocus::isBackKey(int key) const
{
    return key == Qt::Key_Escape || key == Qt::Key_Backspace || key == Qt::Key_Back;
}
