/*
 * Registers font files with Qt's application font database and keeps the resulting family names
 * for QML. The constructor does all the loading, using poppinsDirectory() to choose the folder and
 * loadFirst() to try candidate files in order. Both names end up non-empty even when no file
 * loads, so QML can bind to them unconditionally. The QML factory and C++ callers share one
 * instance.
 */
#include "theme/theme_fonts.h"
#include "vyx_build_paths.h"

#include "core/app_config.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QJSEngine>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcThemeFonts, "vyx.theme")

namespace {
constexpr auto kIconFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Returns the first family name of the earliest path that loads, or an empty string if none does.
// Missing files are skipped silently; files Qt rejects are logged.
QString loadFirst(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            qCWarning(lcThemeFonts).noquote() << "ThemeFonts: cannot load " + path;
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
    }
    return {};
}
} // namespace

QString ThemeFonts::poppinsDirectory()
{
    const QString files = QStringLiteral("@fontsource/poppins/files");
    const QByteArray env = qgetenv("VYX_NODE_MODULES");
    // A non-empty variable wins without an existence check, so a wrong value is not replaced by
    // the later choices.
    if (!env.isEmpty())
        return QDir(QString::fromLocal8Bit(env)).filePath(files);
    const QString installed = QDir(AppConfig::installedDataDir()).filePath(QStringLiteral("node_modules/") + files);
    // With an empty data directory the path would be relative and resolve against the working
    // directory.
    if (!AppConfig::installedDataDir().isEmpty() && QFileInfo(installed).isDir())
        return installed;
    return QDir(QStringLiteral(VYX_DEFAULT_NODE_MODULES)).filePath(files);
}

ThemeFonts::ThemeFonts()
{
    const QDir dir(poppinsDirectory());
    for (const char *weight : {"400", "500", "700"}) {
        // FreeType reads WOFF (zlib) everywhere; WOFF2 needs brotli, so it is the second choice.
        const QString base = QStringLiteral("poppins-latin-%1-normal").arg(QLatin1String(weight));
        const QString family =
            loadFirst({dir.filePath(base + QStringLiteral(".woff")), dir.filePath(base + QStringLiteral(".woff2"))});
        if (!family.isEmpty())
            m_family = family;
        const QString ext = QStringLiteral("poppins-latin-ext-%1-normal").arg(QLatin1String(weight));
        // Called only to register the extended Latin glyphs, for example
        // poppins-latin-ext-500-normal.woff; the returned name is not needed.
        loadFirst({dir.filePath(ext + QStringLiteral(".woff")), dir.filePath(ext + QStringLiteral(".woff2"))});
    }
    const QStringList fallbacks{QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI"),
                                QStringLiteral("Arial")};
    if (m_family.isEmpty()) {
        qCWarning(lcThemeFonts) << "ThemeFonts: Poppins not found in" << dir.path();
        m_family = fallbacks.first();
    } else {
        // Cyrillic glyphs are missing from Poppins; pick a complete sans for them.
        QFont::insertSubstitutions(m_family, fallbacks);
    }
    m_iconFamily = loadFirst({QString::fromLatin1(kIconFont)});
    if (m_iconFamily.isEmpty())
        m_iconFamily = QStringLiteral("Material Icons");
}

ThemeFonts *ThemeFonts::instance()
{
    static ThemeFonts *fonts = new ThemeFonts();
    return fonts;
}

ThemeFonts *ThemeFonts::create(QQmlEngine *, QJSEngine *)
{
    ThemeFonts *fonts = instance();
    // Without this the engine could delete an object the static pointer still refers to.
    QJSEngine::setObjectOwnership(fonts, QJSEngine::CppOwnership);
    return fonts;
}
