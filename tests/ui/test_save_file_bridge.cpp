// The answers the save dialog accepts: one file name in an existing,
// writable folder; an existing file is reported so the dialog can ask.
#include "ui/save_file_bridge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The folder tree is built once, before any data function runs, because the rows of problems_data
// take their paths from it. QTemporaryDir removes the tree when the test object goes away.
class TestSaveFileBridge : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("locked")));
        // Read and execute without write: the folder can still be entered, but no file can be
        // created in it.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
        QFile existing(m_dir.filePath(QStringLiteral("film.mp4")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
    }

    void problems_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        const QString dir = m_dir.path();
        QTest::addRow("fine") << dir << "new.mp4" << QString();
        QTest::addRow("existing file is allowed") << dir << "film.mp4" << QString();
        QTest::addRow("spaces around") << "  " + dir + " "
                                       << " new.mp4 " << QString();
        QTest::addRow("empty name") << dir << "  "
                                    << "Введите имя файла";
        QTest::addRow("slash") << dir << "../escape.mp4"
                               << "Имя файла не может содержать «/» и «\\»";
        QTest::addRow("backslash") << dir << "a\\b.mp4"
                                   << "Имя файла не может содержать «/» и «\\»";
        // The name holds no slash, yet it must be refused with the same message, since it would
        // lead to the parent folder.
        QTest::addRow("dot dot") << dir << ".."
                                 << "Имя файла не может содержать «/» и «\\»";
        QTest::addRow("missing folder") << dir + "/nope"
                                        << "a.mp4"
                                        << "Папка не найдена";
        // The folder does exist under the temporary directory, but the bare name is not an
        // absolute path, so it must count as not found.
        QTest::addRow("relative folder") << "sub"
                                         << "a.mp4"
                                         << "Папка не найдена";
        QTest::addRow("name of a folder") << dir << "sub"
                                          << "Папка с таким именем уже есть";
        // Permission bits do not bind root, so the row is left out there. It has to stay last: the
        // return would also drop any row added after it.
        if (QFileInfo(dir + "/locked").isWritable())
            return; // root writes anywhere
        QTest::addRow("read-only folder") << dir + "/locked"
                                          << "a.mp4"
                                          << "В эту папку нельзя записывать";
    }
    void problems()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, problem);
        // QString compares null and empty as equal, so QString() in a row means that no problem is
        // reported.
        QCOMPARE(SaveFileBridge::instance()->problemWith(folder, name), problem);
    }

    void existingFileAndPath()
    {
        SaveFileBridge *bridge = SaveFileBridge::instance();
        QVERIFY(bridge->exists(m_dir.path(), QStringLiteral(" film.mp4")));
        QVERIFY(!bridge->exists(m_dir.path(), QStringLiteral("new.mp4")));
        // Both arguments carry a trailing space, which must be gone from the resulting path.
        QCOMPARE(bridge->fileUrl(m_dir.path() + QLatin1Char(' '), QStringLiteral("new.mp4 ")).toLocalFile(),
                 m_dir.filePath(QStringLiteral("new.mp4")));
    }
};

QTEST_GUILESS_MAIN(TestSaveFileBridge)
#include "test_save_file_bridge.moc"
