#pragma once

#include <QObject>

/// The figures of the wrapping tile grid: columns of at most 144 wide,
/// 16 apart sideways and 20 between rows.
class WrapGridLayout : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(qreal tileWidth READ tileWidth NOTIFY changed)
    Q_PROPERTY(qreal columnGap READ columnGap CONSTANT)
    Q_PROPERTY(qreal rowGap READ rowGap CONSTANT)
public:
    static constexpr qreal kMaxTileWidth = 144;
    static constexpr qreal kColumnGap = 16;
    static constexpr qreal kRowGap = 20;
    static constexpr int kMaxColumns = 100;

    explicit WrapGridLayout(QObject *parent = nullptr) : QObject(parent) { }

    /// width ÷ 144 rounded down, clamped to 1…100.
    static int columnsFor(qreal width);
    /// (width − (columns − 1) × 16) ÷ columns.
    static qreal tileWidthFor(qreal width);

    qreal availableWidth() const { return m_width; }
    void setAvailableWidth(qreal width);
    int columns() const { return columnsFor(m_width); }
    qreal tileWidth() const { return tileWidthFor(m_width); }
    qreal columnGap() const { return kColumnGap; }
    qreal rowGap() const { return kRowGap; }

signals:
    void changed();

private:
    qreal m_width = 0;
};
