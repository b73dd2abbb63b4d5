// Package format, unpacking and the installer's hand-over to the helper.
#include "core/state_error.h"
#include "data/update/update_platform.h"
#include "data/update/update_signature.h"
#include "data/update/vyx_package_builder.h"
#include "data/update/vyx_package_installer.h"
#include "data/update/vyx_package_trailer.h"
#include "await_task.h"
#include "core/printable_text.h"
#include "test_signing_key.h"
#include "zip_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

namespace {

// One stored entry's local header and data; centralFor() gives its record.
struct RawEntry {
    QByteArray name;
    QByteArray data;
    // Position of this entry's local header from the start of the archive. Only centralRecord()
    // writes it out; localHeader() leaves it unused, so it can be filled in after a header has
    // been built.
    quint32 offset = 0;
};

// Appends the low byte first, as ZIP fields require: 0x0304 becomes the bytes 04 03.
QByteArray le16(quint16 v)
{
    return QByteArray(1, char(v & 0xff)) + char(v >> 8);
}
// The low half goes first, so the signature 0x04034b50 comes out as the bytes 50 4b 03 04, the
// "PK" mark of a local header.
QByteArray le32(quint32 v)
{
    return le16(quint16(v & 0xffff)) + le16(quint16(v >> 16));
}

// Builds 30 fixed bytes followed by the name. Method 0 means stored, so the packed and unpacked
// sizes are both the data size. The date field 0x21 is 1 January 1980, the earliest a ZIP can
// hold. The data itself is not included; the caller appends it.
QByteArray localHeader(const RawEntry &e)
{
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
    return le32(0x04034b50) + le16(20) + le16(0) + le16(0) + le16(0) + le16(0x21) + le32(crc) + le32(quint32(e.data.size()))
        + le32(quint32(e.data.size())) + le16(quint16(e.name.size())) + le16(0) + e.name;
}

// Builds 46 fixed bytes and the name. Checksum and sizes are computed from the same data as in
// localHeader(), so both headers agree and a reader has no mismatch to complain about. The only
// new information is where the local header lies.
QByteArray centralRecord(const RawEntry &e)
{
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
    return le32(0x02014b50) + le16(20) + le16(20) + le16(0) + le16(0) + le16(0) + le16(0x21) + le32(crc)
        + le32(quint32(e.data.size())) + le32(quint32(e.data.size())) + le16(quint16(e.name.size())) + le16(0) + le16(0) + le16(0)
        + le16(0) + le32(0) + le32(e.offset) + e.name;
}

// Entries whose data share bytes: "outer" holds "inner"'s header and data,
// so the archive unpacks to more than it holds.
QByteArray overlappingZip()
{
    // Both names are nine characters long, so each local header here takes 39 bytes.
    RawEntry inner{"inner.bin", QByteArray(4000, 'z'), 0};
    RawEntry outer{"outer.bin", {}, 0};
    // outer's data begins right after its header and is inner's header + data.
    inner.offset = quint32(30 + outer.name.size());
    // Must be set before localHeader(outer) runs, because that header carries the size and
    // checksum of this data. It is 39 + 4000 = 4039 bytes, so the body holds 4078 bytes while the
    // two entries unpack to 4039 + 4000 = 8039.
    outer.data = localHeader(inner) + inner.data;
    const QByteArray body = localHeader(outer) + outer.data;
    const QByteArray central = centralRecord(outer) + centralRecord(inner);
    // End-of-directory record: two entries, the directory's size, and its offset. The offset
    // equals the body's size because the directory follows it directly.
    return body + central + le32(0x06054b50) + le16(0) + le16(0) + le16(2) + le16(2) + le32(quint32(central.size()))
        + le32(quint32(body.size())) + le16(0);
}

// QByteArrayLiteral takes the length from the literal, so the zero byte inside stays part of the
// data; building from a plain char pointer would stop after three bytes. The stub is 18 bytes
// long, which is the zip offset in packages that begin with it.
const QByteArray kStub = QByteArrayLiteral("MZ\x90\x00stub-installer");

// Creates missing parent folders and replaces old content. A failing QVERIFY here marks the test
// as failed but returns only from this helper, so the calling test goes on.
void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    // The execute bit is added to whatever mode the file got on creation, leaving the other
    // permissions as they are.
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// A file that cannot be opened gives the same empty array as an empty file. The checks that use it
// therefore compare with content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesUnder(const QString &dir)
{
    QStringList out;
    // Hidden files are included so that leftovers with a leading dot show up. Links to folders are
    // not followed, as FollowSymlinks is not given, so files behind such a link are not counted.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    // The iterator gives no fixed order; sorting lets callers compare with a literal list.
    out.sort();
    return out;
}

/// Runs extractPackage; returns the stamp, or the error text as "error: ...".
QString extract(const QString &dest, const QString &package, QList<double> *progress = nullptr)
{
    try {
        return awaitTask(VyxPackageInstaller::extractPackage(
            dest,
            [progress](double p) {
                // The pointer is null when the caller does not care about progress, so it is
                // tested at each report.
                if (progress)
                    progress->append(p);
            },
            package));
    } catch (const StateError &e) {
        // Refusals by the installer itself carry a StateError and get their own prefix. This
        // handler stands before the general one so that the two kinds stay apart in the expected
        // texts.
        return QStringLiteral("refused: ") + e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

QByteArray fakeHelperScript(const QString &recordPath)
{
    // The script writes its working directory and then one line for each argument, so three
    // arguments give four lines. The record path stands in single quotes in the shell text and so
    // must not contain one itself.
    return QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '%1'\n").arg(recordPath).toUtf8();
}

} // namespace

// The tests share one temporary folder and one installation base below it. Tests that run the
// whole installer wipe the base first, since a helper left there by an earlier row would change
// their result. The package tests that only unpack use destinations of their own.
class TestUpdatePackage : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    // The VYX folder below LOCALAPPDATA, where the tests expect runtime, runtime_staging, the
    // helper and update.log. It stays empty until initTestCase() has run.
    QString m_base;

    // Writes into the shared temporary folder and replaces a file of the same name, so data rows
    // can reuse one name.
    QString packageFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_tmp.filePath(name);
        writeFile(path, bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Redirects the installer's base folder into the temporary directory, so that no test
        // touches a real installation. It has to happen before the first installAndRelaunch().
        qputenv("LOCALAPPDATA", m_tmp.filePath(QStringLiteral("local")).toUtf8());
        m_base = m_tmp.filePath(QStringLiteral("local/VYX"));
    }

    // A package is stub, zip, stamp and a 20-byte trailer holding the stamp length and the zip
    // offset. Each row breaks one rule of that layout or sits exactly on a limit. The expected
    // text is either the stamp or an error with the prefix extract() adds.
    void trailerBoundaries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QByteArray zip = makeZip({{QStringLiteral("vyx"), "program"}});
        const QByteArray stamp = "stamp-1";
        const QByteArray good = VyxPackageBuilder::assemble(kStub, zip, stamp);

        // The trailer alone. Since a stamp needs at least one byte, 21 bytes is the least that
        // gets past the length check, as the row for the smallest package shows.
        QTest::addRow("20 bytes") << VyxPackageTrailer::encode(1, 0) << "refused: Пакет обновления повреждён (слишком короткий)";
        QByteArray otherMarker = good;
        // Changes the last digit of the marker near the end of the trailer; everything before it
        // stays valid.
        otherMarker[otherMarker.size() - 2] = '2';
        QTest::addRow("other marker") << otherMarker << "refused: Пакет обновления повреждён (нет маркера VYXPKG1)";
        // Joined by hand instead of through assemble(), so that the trailer can contradict the
        // bytes before it.
        QTest::addRow("stampLen 0") << kStub + zip + VyxPackageTrailer::encode(0, kStub.size())
                                    << "refused: Пакет обновления повреждён (stamp)";
        // 513 stamp bytes are really present, so the length limit alone causes the refusal. The
        // row with 512 is the largest that passes.
        QTest::addRow("stampLen 513") << kStub + zip + QByteArray(513, 's') + VyxPackageTrailer::encode(513, kStub.size())
                                      << "refused: Пакет обновления повреждён (stamp)";
        const QByteArray body = kStub + zip + stamp;
        // The full file length, trailer included. An offset equal to it points just past the last
        // byte.
        const qint64 length = body.size() + VyxPackageTrailer::kSize;
        QTest::addRow("zip offset = length")
            << body + VyxPackageTrailer::encode(stamp.size(), length) << "refused: Пакет обновления повреждён (zip offset)";
        QTest::addRow("zip offset negative")
            << body + VyxPackageTrailer::encode(stamp.size(), -1) << "refused: Пакет обновления повреждён (zip offset)";
        // The stamp starts at length - 20 - 7 for the seven bytes of "stamp-1". An offset one
        // higher would put the start of the zip inside the stamp.
        QTest::addRow("stamp before zip") << body + VyxPackageTrailer::encode(stamp.size(), length - 20 - stamp.size() + 1)
                                          << "refused: Пакет обновления повреждён (stamp pos)";
        // The zip offset equals the stamp position here. That passes the order check and is
        // reported as an empty zip instead.
        QTest::addRow("empty payload") << VyxPackageBuilder::assemble(kStub, {}, stamp)
                                       << "refused: Пакет обновления повреждён (пустой zip)";
        QTest::addRow("smallest: 1-byte stamp, 21 bytes")
            << VyxPackageBuilder::assemble({}, {}, "s") << "refused: Пакет обновления повреждён (пустой zip)";
        // All boundaries are right, so the failure comes from opening the archive and arrives as a
        // general error, not as a refusal.
        QTest::addRow("damaged zip") << VyxPackageBuilder::assemble(kStub, "not a zip at all", stamp)
                                     << "error: cannot open the package archive: Not a zip archive";
        // The bytes ff and fe cannot occur in UTF-8. The stamp is rejected instead of being
        // returned with replacement characters.
        QTest::addRow("stamp not UTF-8") << VyxPackageBuilder::assemble(kStub, zip, "\xff\xfe")
                                         << "error: FormatException: the package stamp is not valid UTF-8";
        QTest::addRow("stampLen 512") << VyxPackageBuilder::assemble(kStub, zip, QByteArray(512, 'x'))
                                      << QString(512, QLatin1Char('x'));
        // White space is stripped at both ends only; the blank before the bracket stays.
        QTest::addRow("trimmed stamp") << VyxPackageBuilder::assemble(kStub, zip, " \t2.5.4 (20504)\r\n ") << "2.5.4 (20504)";
        QTest::addRow("stub empty: zip at offset 0") << VyxPackageBuilder::assemble({}, zip, stamp) << "stamp-1";
    }

    void trailerBoundaries()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dest;
        // Every row gets a new destination, so nothing unpacked by one row can affect the next.
        QCOMPARE(extract(dest.path(), packageFile(QStringLiteral("p.exe"), bytes)), expected);
    }

    void unsafeEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("symlink");
        // Covers absolute paths with either slash, drive letters, any colon, and climbing with
        // either separator. "a..b" would not climb, yet it is refused too: two dots in a row are
        // enough.
        for (const char *n : {"/abs.txt", "\\abs.txt", "C:/Windows/x.dll", "C:x.dll", "a:b.txt", "../up.txt", "sub/../../up.txt",
                              "a..b", "sub\\..\\..\\up.txt"})
            QTest::addRow("%s", n) << QString::fromUtf8(n) << false;
        // The name is harmless, so the entry is refused for being a link. Its content is the
        // link's target.
        QTest::addRow("symlink entry") << QStringLiteral("link") << true;
    }

    void unsafeEntries()
    {
        QFETCH(QString, name);
        QFETCH(bool, symlink);
        QTemporaryDir outer;
        // The destination lies three levels below the outer folder, so a name that climbs would
        // still land inside it. "sub/../../up.txt", for instance, would end up in a/b, where the
        // last check sees it.
        const QString dest = outer.filePath(QStringLiteral("a/b/dest"));
        QDir().mkpath(dest);
        using K = ZipFixtureEntry::Kind;
        // The bad entry stands between two good ones. If names were checked one by one during
        // unpacking, before.txt would already be on disk.
        const QByteArray zip = makeZip({{QStringLiteral("before.txt"), "1"},
                                        {name, symlink ? "/etc/passwd" : "evil", symlink ? K::Symlink : K::File},
                                        {QStringLiteral("after.txt"), "2"}});
        const QString pkg = packageFile(QStringLiteral("unsafe.exe"), VyxPackageBuilder::assemble(kStub, zip, "s"));
        QCOMPARE(extract(dest, pkg), QStringLiteral("refused: Небезопасный путь в пакете: ") + name);
        // Names are checked before anything is written: nothing anywhere.
        QCOMPARE(filesUnder(outer.path()), QStringList());
    }

    void foldersOnlyAreEmpty()
    {
        using K = ZipFixtureEntry::Kind;
        // The archive opens and has entries, but none of them is a file. This gives a different
        // message from the zero-length zip in trailerBoundaries_data().
        const QByteArray zip =
            makeZip({{QStringLiteral("dir/"), {}, K::Directory}, {QStringLiteral("dir/sub/"), {}, K::Directory}});
        QTemporaryDir dest;
        QCOMPARE(extract(dest.path(), packageFile(QStringLiteral("dirs.exe"), VyxPackageBuilder::assemble(kStub, zip, "s"))),
                 QStringLiteral("refused: Пакет обновления пуст"));
    }

    // A builder package with several files and a payload of several pieces:
    // content, modes, progress shape and the removed _payload.zip.
    void builderPackageUnpacks()
    {
        QTemporaryDir src;
        QByteArray big(700 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run. Random data hardly compresses, so the
        // payload stays near 700 KiB and is copied in more than one piece.
        QRandomGenerator gen(7);
        for (auto &c : big)
            c = char(gen.bounded(256));
        writeFile(src.filePath(QStringLiteral("vyx")), "#!/bin/sh\n", true);
        writeFile(src.filePath(QStringLiteral("lib/big.bin")), big);
        // An empty file must still be created on unpacking and counts as one of the three files in
        // the progress steps.
        writeFile(src.filePath(QStringLiteral("assets/js/empty.js")), {});
        writeFile(m_tmp.filePath(QStringLiteral("stub.exe")), kStub);
        const QString pkg = m_tmp.filePath(QStringLiteral("built.exe"));
        // The stamp is passed with blanks around it and is expected back as "20504".
        VyxPackageBuilder::buildVyxPackage(m_tmp.filePath(QStringLiteral("stub.exe")), src.path(), QStringLiteral(" 20504 "),
                                           pkg);
        QCOMPARE(readFile(pkg).left(kStub.size()), kStub);

        QTemporaryDir dest;
        QList<double> progress;
        QCOMPARE(extract(dest.path(), pkg, &progress), QStringLiteral("20504"));
        // An exact list, so it also shows that neither the working copy of the payload nor any
        // other extra file stays behind.
        QCOMPARE(filesUnder(dest.path()), QStringList({"assets/js/empty.js", "lib/big.bin", "vyx"}));
        QCOMPARE(readFile(dest.filePath(QStringLiteral("lib/big.bin"))), big);
        // The execute bit has to survive packing and unpacking for the program, and must not
        // appear on the data file.
        QVERIFY(QFileInfo(dest.filePath(QStringLiteral("vyx"))).isExecutable());
        QVERIFY(!QFileInfo(dest.filePath(QStringLiteral("lib/big.bin"))).isExecutable());

        // The value 0.5 divides the two phases: copying the payload before it, unpacking files
        // after it. If it was not reported, indexOf() gives -1 and the next check fails.
        const qsizetype half = progress.indexOf(0.5);
        QVERIFY2(half >= 2, "the payload copy reports more than one piece before 0.5");
        for (qsizetype i = 0; i < half; ++i)
            QVERIFY(progress[i] > 0 && progress[i] <= 0.45);
        QCOMPARE(progress[half - 1], 0.45);
        // Each of the three files adds a third of the remaining half, whatever its size: about
        // 0.667, 0.833 and 1.0.
        QCOMPARE(progress.mid(half + 1), QList<double>({0.5 + 0.5 / 3, 0.5 + 1.0 / 3, 1.0}));
    }

    // Packages refused before or while unpacking leave the destination
    // byte for byte as it was (a link to a folder outside included) and no
    // working file anywhere.
    void refusalChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("expected");
        // The normal limit, for the rows that must fail for some other reason.
        const qint64 big = VyxPackageInstaller::maxUnpackedBytes;
        QByteArray damaged =
            makeZip({{QStringLiteral("vyx"), "program"},
                     {QStringLiteral("lib/data.bin"), QByteArray(3000, 'd'), ZipFixtureEntry::Kind::File, false, true}});
        // Searches for the raw run of 3000 letters, so the entry has to be stored uncompressed.
        // Changing one byte in its middle keeps every size and offset valid and breaks only the
        // checksum, which shows up only when the data is read.
        damaged[damaged.indexOf(QByteArray(3000, 'd')) + 1500] = 'X';
        QTest::addRow("crc error after a good entry") << damaged << big << "error";
        QTest::addRow("unsafe name after a good entry")
            << makeZip({{QStringLiteral("vyx"), "program"}, {QStringLiteral("../up.txt"), "x"}}) << big
            << "refused: Небезопасный путь в пакете: ../up.txt";
        // Both names mean the same file once backslashes count as separators. The message quotes
        // the second one as it is written in the archive.
        QTest::addRow("duplicate names") << makeZip(
            {{QStringLiteral("vyx"), "program"}, {QStringLiteral("lib/a.dll"), "1"}, {QStringLiteral("lib\\a.dll"), "2"}})
                                         << big << "refused: Пакет обновления повреждён (повторяющееся имя: lib\\a.dll)";
        QTest::addRow("entries sharing data")
            << overlappingZip() << big << "refused: Пакет обновления повреждён (пересекающиеся записи)";
        // The entries unpack to 7 + 5000 = 5007 bytes, above the limit of 4096. The limit counts
        // bytes after unpacking, not the size of the archive.
        QTest::addRow("more than the limit")
            << makeZip({{QStringLiteral("vyx"), "program"}, {QStringLiteral("zeros.bin"), QByteArray(5000, '\0')}})
            << qint64(4096) << "refused: Пакет обновления слишком велик (больше 4096 байт после распаковки)";
    }
    void refusalChangesNothing()
    {
        QFETCH(QByteArray, zip);
        QFETCH(qint64, limit);
        QFETCH(QString, expected);
        QTemporaryDir outer;
        const QString dest = outer.filePath(QStringLiteral("dest"));
        const QString outside = outer.filePath(QStringLiteral("outside"));
        writeFile(dest + QStringLiteral("/vyx"), "old program");
        writeFile(dest + QStringLiteral("/lib/data.bin"), "old data");
        QDir().mkpath(outside);
        // This folder link must still be a link afterwards. Replacing it too early would be a
        // change to the destination.
        QVERIFY(QFile::link(outside, dest + QStringLiteral("/plugins")));
        const QStringList before = filesUnder(outer.path());

        // The limit is static and shared by all tests. extract() turns exceptions into text, so
        // the line that restores it is reached even when the package is refused.
        const qint64 saved = VyxPackageInstaller::maxUnpackedBytes;
        VyxPackageInstaller::maxUnpackedBytes = limit;
        const QString got = extract(dest, packageFile(QStringLiteral("r.exe"), VyxPackageBuilder::assemble(kStub, zip, "s")));
        VyxPackageInstaller::maxUnpackedBytes = saved;
        // For the damaged entry only the kind of failure is fixed, not the wording.
        if (expected == QLatin1String("error"))
            QVERIFY2(got.startsWith(QStringLiteral("error: ")), qPrintable(got));
        else
            QCOMPARE(got, expected);
        // Compares names only; the contents of the two old files and the link are checked
        // separately below.
        QCOMPARE(filesUnder(outer.path()), before);
        QCOMPARE(readFile(dest + QStringLiteral("/vyx")), QByteArray("old program"));
        QCOMPARE(readFile(dest + QStringLiteral("/lib/data.bin")), QByteArray("old data"));
        QVERIFY(QFileInfo(dest + QStringLiteral("/plugins")).isSymLink());
        // Lists folders and hidden entries beside the destination as well. An empty working folder
        // left there would escape filesUnder(), which reports files only.
        QCOMPARE(QDir(outer.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("dest"), QStringLiteral("outside")}));
    }

    // A link already in the destination is replaced, never written through;
    // an entry named like our working copy of the payload is an ordinary file.
    void destinationLinksAndOurNames()
    {
        QTemporaryDir outer;
        const QString dest = outer.filePath(QStringLiteral("dest"));
        const QString outside = outer.filePath(QStringLiteral("outside"));
        QDir().mkpath(outside);
        QDir().mkpath(dest);
        QVERIFY(QFile::link(outside, dest + QStringLiteral("/plugins")));
        // The target victim.txt does not exist. Writing through the link would create it in the
        // outside folder, where the check for an empty list would find it.
        QVERIFY(QFile::link(outside + QStringLiteral("/victim.txt"), dest + QStringLiteral("/vyx")));
        // One entry replaces the file link, one needs a folder where the folder link stands, and
        // one has the name of the installer's own working copy.
        const QByteArray zip = makeZip({{QStringLiteral("vyx"), "program"},
                                        {QStringLiteral("plugins/evil_plugin.so"), "plugin"},
                                        {QStringLiteral("_payload.zip"), "not ours"}});
        QCOMPARE(extract(dest, packageFile(QStringLiteral("l.exe"), VyxPackageBuilder::assemble(kStub, zip, "s"))),
                 QStringLiteral("s"));
        QCOMPARE(filesUnder(outside), QStringList());
        QVERIFY(!QFileInfo(dest + QStringLiteral("/plugins")).isSymLink());
        QCOMPARE(readFile(dest + QStringLiteral("/plugins/evil_plugin.so")), QByteArray("plugin"));
        QVERIFY(!QFileInfo(dest + QStringLiteral("/vyx")).isSymLink());
        QCOMPARE(readFile(dest + QStringLiteral("/vyx")), QByteArray("program"));
        // The entry's own content must be there: the working copy may neither overwrite it nor
        // take it along when it is removed.
        QCOMPARE(readFile(dest + QStringLiteral("/_payload.zip")), QByteArray("not ours"));
        QCOMPARE(QDir(outer.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("dest"), QStringLiteral("outside")}));
    }

    // What a package or the service says reaches a terminal or a log only
    // with its control characters visible.
    void controlCharactersAreEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The line break turns into a backslash and the letter n, so the text stays on one line
        // and cannot imitate a second one.
        QTest::addRow("line break forging a line") << QStringLiteral("2.5.4\nfake: ok") << QStringLiteral("2.5.4\\nfake: ok");
        QTest::addRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\\rb");
        QTest::addRow("terminal escape") << QStringLiteral("\x1b[31mred") << QStringLiteral("\\e[31mred");
        // The literal is split because the letter b is a hex digit: written in one piece, it would
        // be read as part of the escape before it.
        QTest::addRow("other C0 and DEL") << QStringLiteral("a\x01"
                                                            "b\x7f")
                                          << QStringLiteral("a\\x01b\\x7f");
        QTest::addRow("C1") << QString(QChar(0x9b)) + QStringLiteral("2J") << QStringLiteral("\\x9b2J");
        QTest::addRow("line separator") << QString(QChar(0x2028)) << QStringLiteral("\\u2028");
        // Cyrillic letters stay, and so does a backslash already in the text. Escaped output is
        // therefore meant for display and cannot be turned back into the original without doubt.
        QTest::addRow("plain text stays") << QStringLiteral("Новости 20:00 \\ tab-free")
                                          << QStringLiteral("Новости 20:00 \\ tab-free");
    }
    void controlCharactersAreEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(PrintableText::escape(text), shown);
    }

    void installErrors_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QString>("expected");
        // A program file in a subfolder does not count; it has to lie at the top of the package.
        QTest::addRow("no program") << makeZip({{QStringLiteral("other"), "x"}, {QStringLiteral("sub/vyx"), "x"}})
                                    << "После распаковки не найден vyx.exe";
        QTest::addRow("no helper anywhere") << makeZip(
            {{UpdatePlatform::programFileName(),
              "x"}}) << "VYXApplyUpdate.exe не найден в пакете обновления. Залейте свежий VYX_*.exe на сервер.";
    }

    void installErrors()
    {
        QFETCH(QByteArray, zip);
        QFETCH(QString, expected);
        // Removes a helper that an earlier test may have left in the base. With one there, the row
        // without a helper would find it and go on.
        QDir(m_base).removeRecursively();
        const QString pkg = packageFile(QStringLiteral("i.exe"), VyxPackageBuilder::assemble(kStub, zip, "s"));
        try {
            awaitTask(VyxPackageInstaller::installAndRelaunch([](double) {}, pkg));
            // Reached only if no exception came, so that a silent success fails the test.
            QFAIL("installAndRelaunch succeeded");
        } catch (const StateError &e) {
            QCOMPARE(e.message(), expected);
        }
        // A failed installation must not create the runtime folder.
        QVERIFY(!QFileInfo::exists(m_base + QStringLiteral("/runtime")));
    }

    // With an update key, nothing of a package is unpacked unless the
    // signature kept beside it holds; a refused package is removed.
    void signedPackages_data()
    {
        QTest::addColumn<QString>("signatureCase");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("valid") << "valid" << true;
        QTest::addRow("missing") << "missing" << false;
        QTest::addRow("another package's") << "other" << false;
    }

    // Each row starts with a staging folder holding one old file. In the refused rows that file
    // must survive, which shows that the signature is checked before staging is wiped.
    void signedPackages()
    {
        QFETCH(QString, signatureCase);
        QFETCH(bool, accepted);
        const TestSigningKey signer;
        UpdateSignature::TrustedKey key;
        key.configured = true;
        key.raw = signer.publicKey();
        UpdateSignature::setTrustedKey(key);
        // The trusted key applies to the whole process. The guard clears it even when a check
        // returns early; otherwise the unsigned packages of helperProvisioning() would be refused.
        const auto restore = qScopeGuard([] { UpdateSignature::setTrustedKey({}); });
        QDir(m_base).removeRecursively();
        writeFile(m_base + QStringLiteral("/runtime_staging/stale.txt"), "left by an earlier attempt");
        // The package carries no helper, so the accepted row needs this one to get to the end.
        writeFile(m_base + QLatin1Char('/') + UpdatePlatform::helperFileName(),
                  fakeHelperScript(m_tmp.filePath(QStringLiteral("s.txt"))), true);
        const QByteArray bytes = VyxPackageBuilder::assemble(
            kStub, makeZip({{UpdatePlatform::programFileName(), "x", ZipFixtureEntry::Kind::File, true}}), "s");
        const QString pkg = packageFile(QStringLiteral("signed.exe"), bytes);
        // The "missing" case writes no signature at all. The "other" case writes a proper
        // signature by the right key, but for content that is one byte longer.
        if (signatureCase == QLatin1String("valid"))
            UpdateSignature::writeDetached(pkg, signer.sign(bytes));
        else if (signatureCase == QLatin1String("other"))
            UpdateSignature::writeDetached(pkg, signer.sign(bytes + "x"));
        // Stays empty when no StateError is thrown, which is how the accepted row is recognised.
        QString refused;
        try {
            awaitTask(VyxPackageInstaller::installAndRelaunch([](double) {}, pkg));
        } catch (const StateError &e) {
            refused = e.message();
        }
        if (accepted) {
            QCOMPARE(refused, QString());
            QVERIFY(QFileInfo::exists(m_base + QStringLiteral("/runtime_staging/") + UpdatePlatform::programFileName()));
        } else {
            QCOMPARE(refused, QStringLiteral("Подпись обновления не подтверждена. Обновление отменено."));
            // Both the package and its signature file must be gone after a refusal.
            QVERIFY(!QFileInfo::exists(pkg));
            QVERIFY(!QFileInfo::exists(UpdateSignature::signaturePathFor(pkg)));
            QCOMPARE(readFile(m_base + QStringLiteral("/runtime_staging/stale.txt")), QByteArray("left by an earlier attempt"));
        }
    }

    // Where the helper comes from, and how it is started.
    void helperProvisioning_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("package") << "package";
        QTest::newRow("runtime") << "runtime";
        QTest::newRow("left in base") << "base";
    }

    void helperProvisioning()
    {
        QFETCH(QString, where);
        // Starts every row without a helper in the base. The previous row leaves one there, and it
        // would hide where this row's helper comes from.
        QDir(m_base).removeRecursively();
        const QString helperName = UpdatePlatform::helperFileName();
        const QString record = m_tmp.filePath(QStringLiteral("helper-ran.txt"));
        // Without this, the wait below could be satisfied by the record of the previous row.
        QFile::remove(record);
        const QByteArray script = fakeHelperScript(record);

        QList<ZipFixtureEntry> entries{{UpdatePlatform::programFileName(), "new program", ZipFixtureEntry::Kind::File, true}};
        // The helper is put in exactly one of the three places, so each row proves that this place
        // alone is enough.
        if (where == QLatin1String("package"))
            entries.append({helperName, script, ZipFixtureEntry::Kind::File, true});
        else if (where == QLatin1String("runtime"))
            writeFile(m_base + QStringLiteral("/runtime/") + helperName, script, true);
        else
            writeFile(m_base + QLatin1Char('/') + helperName, script, true);
        // Left over by an earlier attempt: must not survive the wipe.
        writeFile(m_base + QStringLiteral("/runtime_staging/stale.txt"), "old");
        // Every line of the log is later required to carry a time stamp. This line has none, so
        // the test passes only if the installer starts the log afresh.
        writeFile(m_base + QStringLiteral("/update.log"), "previous installation\n");

        const QString pkg =
            packageFile(QStringLiteral("h.exe"), VyxPackageBuilder::assemble(kStub, makeZip(entries), "  pkg-20504 \n"));
        awaitTask(VyxPackageInstaller::installAndRelaunch([](double) {}, pkg));

        const QString staging = m_base + QStringLiteral("/runtime_staging");
        // The complete content of the staging folder: the stamp file, the program, and the helper
        // only if the package brought one. The stale file must be gone.
        QStringList expectedFiles{QStringLiteral(".vyx_pkg_stamp"), UpdatePlatform::programFileName()};
        if (where == QLatin1String("package"))
            expectedFiles.append(helperName);
        expectedFiles.sort();
        QCOMPARE(filesUnder(staging), expectedFiles);
        QCOMPARE(readFile(staging + QStringLiteral("/.vyx_pkg_stamp")), QByteArray("pkg-20504"));
        // Wherever it came from, the helper ends up in the base folder, and it is started from
        // there.
        QCOMPARE(readFile(m_base + QLatin1Char('/') + helperName), script);

        // The helper is a separate process, so the test has to wait for it. The shell creates the
        // record before all lines are written, hence the second wait for four line ends.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(record).count('\n'), 4, 5000);
        const QStringList ran = QString::fromUtf8(readFile(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first line is the working directory as the shell reports it, so the base is compared
        // in its canonical form, with links resolved. The arguments follow as they were passed:
        // staging folder, runtime folder and this process's id.
        QCOMPARE(ran,
                 QStringList({QFileInfo(m_base).canonicalFilePath(), staging, m_base + QStringLiteral("/runtime"),
                              QString::number(QCoreApplication::applicationPid())}));

        const QStringList log =
            QString::fromUtf8(readFile(m_base + QStringLiteral("/update.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(log.size() >= 3);
        // The time stamp must have milliseconds and stand in square brackets. The first group
        // catches the message after it.
        static const QRegularExpression line(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] (.*)$"));
        QStringList messages;
        for (const QString &l : log) {
            const auto m = line.match(l);
            QVERIFY2(m.hasMatch(), qPrintable(l));
            messages.append(m.captured(1));
        }
        QCOMPARE(messages.first(), QStringLiteral("installAndRelaunch begin"));
        QVERIFY(messages.contains(QStringLiteral("launching helper=") + m_base + QLatin1Char('/') + helperName));
        // The entry with the process id has to be the last one, written once the helper is
        // running.
        QVERIFY(messages.last().startsWith(QStringLiteral("helper started pid=")));
    }
};

// Runs the slots under a QCoreApplication without a GUI. The .moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUpdatePackage)
#include "test_update_package.moc"
