/*
 * Turns an archive entry name into a path below the destination, or refuses it: first by the text
 * of the name, then by checking where the cleaned path ends up.
 */
#include "data/update/vyx_package_entry_name.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> VyxPackageEntryName::safeTarget(const QString &storedName, const QString &destDir, bool isSymlink)
{
    if (isSymlink)
        return std::nullopt;
    QString name = storedName;
    // With one kind of separator, a single startsWith test catches both "/x" and "\x".
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':'))
        || name.startsWith(QLatin1Char('\\')))
        return std::nullopt;

    // Packages are made on Windows too: both separators count everywhere.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root = QDir::cleanPath(QFileInfo(destDir).absoluteFilePath());
    // The closing slash makes the prefix test exact: without it, "/d/files2/a" would pass as being
    // inside "/d/files".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString target = QDir::cleanPath(root + name);
#ifdef Q_OS_WIN
    constexpr auto cs = Qt::CaseInsensitive;
#else
    constexpr auto cs = Qt::CaseSensitive;
#endif
    if (!target.startsWith(root, cs) || target.size() <= root.size())
        return std::nullopt;
    return target;
}
