#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// Loads the bundled font families once and tells QML their names.
/// Poppins has no Cyrillic; those glyphs come from a system sans substitute.
class ThemeFonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
public:
    static ThemeFonts *create(QQmlEngine *, QJSEngine *);
    static ThemeFonts *instance();

    QString family() const { return m_family; }
    QString iconFamily() const { return m_iconFamily; }

    /// Where the Poppins files are looked for (the npm package's folder).
    static QString poppinsDirectory();

private:
    ThemeFonts();
    QString m_family;
    QString m_iconFamily;
};
