// Whole packages: unpacking never crashes and never writes outside the
// destination folder, whatever the trailer and the archive hold.
#include "data/update/vyx_package_installer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

QCoreApplication *app()
{
    // QCoreApplication keeps references to argc and argv, so they must be static like the instance
    // itself, which serves every run in the process.
    static int argc = 1;
    static char name[] = "extract_fuzzer";
    static char *argv[] = {name, nullptr};
    static auto *instance = new QCoreApplication(argc, argv);
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    app();
    QTemporaryDir outer;
    // Three levels down, so that an entry climbing up to three ".." still lands inside outer,
    // where the walk below finds it.
    const QString dest = outer.filePath(QStringLiteral("deep/er/dest"));
    QDir().mkpath(dest);
    const QString package = outer.filePath(QStringLiteral("package.exe"));
    QFile f(package);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();

    bool done = false;
    // The coroutine reaches its captures through the lambda object, so run has to stay alive until
    // done is set.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await VyxPackageInstaller::extractPackage(dest, {}, package);
        } catch (const std::exception &) { }
        done = true;
    };
    auto task = run();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);

    // System also lists broken links, and without FollowSymlinks the walk does not leave the
    // folder through a link.
    QDirIterator it(outer.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == package || path == outer.filePath(QStringLiteral("deep")) || path == outer.filePath(QStringLiteral("deep/er"))
            || path == dest)
            continue;
        // The added slash keeps a sibling such as "dest2" from passing as inside.
        if (!path.startsWith(dest + QLatin1Char('/')) || QFileInfo(path).isSymLink())
            std::abort();
    }
    return 0;
}
