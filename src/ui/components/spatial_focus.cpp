#include "ui/components/spatial_focus.h"

#include <QQuickWindow>
#include <limits>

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

QQuickItem *SpatialFocus::nextStop(QQuickItem *from, int key) const
{
    if (!from)
        return nullptr;
    QQuickItem *trap = trapOf(from);
    std::vector<QQuickItem *> stops;
    collectStops(trap, trap, stops);

    const QRectF a = sceneRect(from);
    const QPointF ac = a.center();
    QQuickItem *best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (QQuickItem *candidate : stops) {
        if (candidate == from || from->isAncestorOf(candidate) || candidate->isAncestorOf(from))
            continue;
        if (!effectivelyVisible(candidate))
            continue;
        const QRectF b = sceneRect(candidate);
        const QPointF bc = b.center();
        double along = 0;   // distance in the direction of travel
        double across = 0;  // sideways offset, penalised
        constexpr double eps = 0.5;
        switch (key) {
        case Qt::Key_Left:
            if (b.right() > a.left() + eps && bc.x() >= ac.x() - eps) continue;
            along = std::max(0.0, a.left() - b.right());
            across = (b.bottom() < a.top()) ? a.top() - b.bottom() : (b.top() > a.bottom() ? b.top() - a.bottom() : 0);
            break;
        case Qt::Key_Right:
            if (b.left() < a.right() - eps && bc.x() <= ac.x() + eps) continue;
            along = std::max(0.0, b.left() - a.right());
            across = (b.bottom() < a.top()) ? a.top() - b.bottom() : (b.top() > a.bottom() ? b.top() - a.bottom() : 0);
            break;
        case Qt::Key_Up:
            if (b.bottom() > a.top() + eps && bc.y() >= ac.y() - eps) continue;
            along = std::max(0.0, a.top() - b.bottom());
            across = (b.right() < a.left()) ? a.left() - b.right() : (b.left() > a.right() ? b.left() - a.right() : 0);
            break;
        case Qt::Key_Down:
            if (b.top() < a.bottom() - eps && bc.y() <= ac.y() + eps) continue;
            along = std::max(0.0, b.top() - a.bottom());
            across = (b.right() < a.left()) ? a.left() - b.right() : (b.left() > a.right() ? b.left() - a.right() : 0);
            break;
        default:
            return nullptr;
        }
        // Prefer items that overlap sideways; then the closest; centre distance breaks ties.
        const double centreGap = (key == Qt::Key_Left || key == Qt::Key_Right) ? std::abs(bc.y() - ac.y())
                                                                                : std::abs(bc.x() - ac.x());
        const double score = along + across * 4.0 + centreGap * 0.05;
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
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
