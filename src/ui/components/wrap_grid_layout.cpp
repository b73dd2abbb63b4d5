/*
 * Derives the grid's column count and tile width from the available width: 440 gives 3 columns of
 * (440 - 32) / 3 = 136.
 */
#include "ui/components/wrap_grid_layout.h"

#include <algorithm>
#include <cmath>

int WrapGridLayout::columnsFor(qreal width)
{
    // The negated test also catches NaN.
    if (!(width > 0))
        return 1;
    const qreal raw = std::floor(width / kMaxTileWidth);
    return int(std::clamp<qreal>(raw, 1, kMaxColumns));
}

qreal WrapGridLayout::tileWidthFor(qreal width)
{
    const int columns = columnsFor(width);
    return std::max<qreal>(0, (std::max<qreal>(0, width) - (columns - 1) * kColumnGap) / columns);
}

void WrapGridLayout::setAvailableWidth(qreal width)
{
    // Adding 1 lets the relative comparison work near zero.
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    m_width = width;
    emit changed();
}
