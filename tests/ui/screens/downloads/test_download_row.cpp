// What a row of the downloads list shows for each kind of entry, how the list
// model follows the registry, and the command-line surface that prints rows.
#include "ui/screens/downloads/download_row.h"
#include "ui/screens/downloads/downloads_list_model.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// These tests pin down the text, bar and buttons DownloadRow derives from a DownloadEntry, how
// DownloadsListModel merges a new list of entries into its rows, and what the command-line tool
// prints for one row. Most slots come as a pair: the _data slot fills a table and the slot of the
// same name runs once per table row, reading its columns with QFETCH. DownloadEntry is declared as
// a metatype so that whole entries can travel through such a table. The entry() helper builds the
// entries, and the tooltip constants are shared by the tables of expected buttons. No state passes
// from one slot to another; the command-line cases start a separate process each.
Q_DECLARE_METATYPE(DownloadEntry)

namespace {

// Builds an entry from the fields the tests vary and fixes the rest. A total of 0 stands for an
// unknown size throughout the tables. The error is taken whatever the status is, which lets a test
// give a running or queued entry a leftover error and check that it stays hidden.
DownloadEntry entry(const QString &id, DownloadStatus status, qint64 received, qint64 total, double speed,
                    std::optional<QString> error = std::nullopt)
{
    DownloadEntry e;
    e.id = id;
    e.movieId = QStringLiteral("42");
    e.movieTitle = QStringLiteral("Фильм");
    e.voice = QStringLiteral("Дубляж");
    e.savePath = QStringLiteral("/tmp/film.mp4");
    e.status = status;
    e.bytesReceived = received;
    e.totalBytes = total;
    e.speedBps = speed;
    e.error = error;
    return e;
}

// The expected lists are compared as whole QStringLists, so the order of the buttons counts as
// well as their presence. A changed tooltip has to be changed here and also in the strings spelled
// out in cli_data().
const QString kOpen = QStringLiteral("Открыть фильм");
const QString kWatch = QStringLiteral("Смотреть");
const QString kReveal = QStringLiteral("Показать в папке");
const QString kRetry = QStringLiteral("Повторить");
const QString kCancel = QStringLiteral("Отменить");
const QString kDelete = QStringLiteral("Удалить");
const QString kEarlier = QStringLiteral("Раньше в очереди");
const QString kLater = QStringLiteral("Позже в очереди");

} // namespace

class TestDownloadRow : public QObject {
    Q_OBJECT
private slots:
    // The values sit on both sides of each unit border. Columns are typed, so a number has to be
    // cast to qint64 to fit its column, while a plain string literal is turned into a QString by
    // QtTest.
    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << "0 B";
        QTest::addRow("below a kilobyte") << qint64(1023) << "1023 B";
        QTest::addRow("one kilobyte") << qint64(1024) << "1.0 KB";
        QTest::addRow("one and a half") << qint64(1536) << "1.5 KB";
        // The unit is chosen from the exact byte count, before rounding. 1048575 is one byte short
        // of a megabyte, so it stays in KB; 1048575 / 1024 = 1023.999 then rounds to 1024.0 rather
        // than turning into 1.0 MB.
        QTest::addRow("rounds up within KB") << qint64(1048575) << "1024.0 KB";
        QTest::addRow("one megabyte") << qint64(1048576) << "1.0 MB";
        QTest::addRow("rounds up within MB") << qint64(1073741823) << "1024.0 MB";
        QTest::addRow("one gigabyte") << qint64(1073741824) << "1.00 GB";
        // One and a half gigabytes plus about a hundredth of one: 1621350154 / 1073741824 = 1.51.
        // With the single decimal used for KB and MB this would read 1.5, so the case proves the
        // second place.
        QTest::addRow("gigabytes, two places") << qint64(1073741824LL * 3 / 2 + 10737418) << "1.51 GB";
        // GB is the largest unit, so 1024 of them are still printed as GB.
        QTest::addRow("terabyte stays in GB") << qint64(1099511627776LL) << "1024.00 GB";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DownloadRow::_fmtBytes(bytes), text);
    }

    void speeds_data()
    {
        QTest::addColumn<double>("bps");
        QTest::addColumn<QString>("text");
        // Exactly zero means there is no speed to show, which is different from a tiny speed: 0.4
        // below rounds to 0 and prints as a number.
        QTest::addRow("zero is a dash") << 0.0 << "—";
        // Rounding comes before the choice of unit here: 1023.6 becomes 1024 whole bytes, which is
        // then 1.0 KB. Choosing the unit first would print 1024 B.
        QTest::addRow("rounded to whole bytes") << 1023.6 << "1.0 KB/с";
        QTest::addRow("below half a byte") << 0.4 << "0 B/с";
        QTest::addRow("kilobytes") << 1536.0 << "1.5 KB/с";
        QTest::addRow("megabytes") << 2.5 * 1048576 << "2.5 MB/с";
    }
    void speeds()
    {
        QFETCH(double, bps);
        QFETCH(QString, text);
        QCOMPARE(DownloadRow::_fmtSpeed(bps), text);
    }

    void rows_data()
    {
        QTest::addColumn<DownloadEntry>("e");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error"); // null: none shown
        QTest::addColumn<QString>("bar"); // none, indeterminate or the value
        QTest::addColumn<QStringList>("actions");
        // A default-constructed QString is null, not just empty. rows() uses isNull() to tell "no
        // error expected" from an expected text, so replacing this with "" would make it demand an
        // error.
        const QString none;
        // With total 0 there is no percentage and no "received / total" pair, just the received
        // amount and the speed, and the bar is indeterminate.
        QTest::addRow("running without a total")
            << entry("a", DownloadStatus::downloading, 1536, 0, 2048) << "Загрузка… · 1.5 KB · 2.0 KB/с" << none
            << "indeterminate" << QStringList{kOpen, kReveal, kCancel};
        // Zero received bytes drop out of the line altogether, while the speed keeps its place as
        // a dash.
        QTest::addRow("running, nothing yet, speed 0") << entry("a", DownloadStatus::downloading, 0, 0, 0) << "Загрузка… · —"
                                                       << none << "indeterminate" << QStringList{kOpen, kReveal, kCancel};
        // 524288 / 1048576 = 0.5, which gives both the 50% in the text and the bar value. The bar
        // takes a fraction from 0 to 1, not a percentage.
        QTest::addRow("running half way") << entry("a", DownloadStatus::downloading, 524288, 1048576, 0)
                                          << "Загрузка 50% · 512.0 KB / 1.0 MB · —" << none << "0.5"
                                          << QStringList{kOpen, kReveal, kCancel};
        QTest::addRow("running hides an old error")
            << entry("a", DownloadStatus::downloading, 10, 100, 1, QStringLiteral("Отменено"))
            << "Загрузка 10% · 10 B / 100 B · 1 B/с" << none << "0.1" << QStringList{kOpen, kReveal, kCancel};
        QTest::addRow("canceled without a total")
            << entry("a", DownloadStatus::canceled, 1536, 0, 0, QStringLiteral("Отменено")) << "Отменено · 1.5 KB"
            << "Отменено"
            << "none" << QStringList{kOpen, kRetry, kReveal, kDelete};
        // The entry still carries a speed of 5000, but a transfer that has ended shows sizes
        // alone. The stored English error comes out translated.
        QTest::addRow("failed with sizes, speed not shown")
            << entry("a", DownloadStatus::failed, 100, 1024, 5000, QStringLiteral("Connection refused"))
            << "Ошибка · 100 B / 1.0 KB"
            << "Сервер отклонил соединение"
            << "none" << QStringList{kOpen, kRetry, kReveal, kDelete};
        // With neither received bytes nor a total, the size part and its separator both disappear
        // and the bare status word is left.
        QTest::addRow("failed before any byte") << entry("a", DownloadStatus::failed, 0, 0, 0,
                                                         QStringLiteral("Bad state: Ссылка заблокирована настройками приложения"))
                                                << "Ошибка"
                                                << "Ссылка заблокирована настройками приложения"
                                                << "none" << QStringList{kOpen, kRetry, kReveal, kDelete};
        QTest::addRow("completed") << entry("a", DownloadStatus::completed, 1073741824, 1073741824, 0)
                                   << "Готово · 1.00 GB / 1.00 GB" << none << "none"
                                   << QStringList{kOpen, kWatch, kReveal, kDelete};
        // A completed file of zero bytes has a total of 0, the same as an unknown size. It must
        // still count as finished, with a watch button and no indeterminate bar.
        QTest::addRow("completed empty file") << entry("a", DownloadStatus::completed, 0, 0, 0) << "Готово" << none << "none"
                                              << QStringList{kOpen, kWatch, kReveal, kDelete};
    }
    void rows()
    {
        QFETCH(DownloadEntry, e);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(QString, bar);
        QFETCH(QStringList, actions);
        const DownloadRow row = DownloadRow::fromEntry(e);
        QCOMPARE(row.status, status);
        // Presence is compared before the text, so the optional is read only where it holds a
        // value.
        QCOMPARE(row.error.has_value(), !error.isNull());
        if (row.error)
            QCOMPARE(*row.error, error);
        // Folds the bar kind and its value into one string so that a single column covers both.
        // QString::number prints the shortest form at six significant digits, so 0.5 and 0.1 match
        // the table as written.
        const QString shown = row.bar == DownloadRow::Bar::None ? QStringLiteral("none")
            : row.bar == DownloadRow::Bar::Indeterminate        ? QStringLiteral("indeterminate")
                                                                : QString::number(row.progress);
        QCOMPARE(shown, bar);
        QCOMPARE(row.actionTooltips(), actions);
    }

    // A waiting row tells its place and moves only where there is room.
    void queuedRows_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("actions");
        QTest::addRow("alone") << 1 << 1 << "В очереди: 1 из 1" << QStringList{kOpen, kReveal, kCancel};
        // Positions count from 1. The first place has nothing ahead of it, so there is just a
        // "later" button; the last place has just "earlier", and a queue of one has neither.
        QTest::addRow("first of three") << 1 << 3 << "В очереди: 1 из 3" << QStringList{kOpen, kLater, kReveal, kCancel};
        QTest::addRow("middle") << 2 << 3 << "В очереди: 2 из 3" << QStringList{kOpen, kEarlier, kLater, kReveal, kCancel};
        QTest::addRow("last") << 3 << 3 << "В очереди: 3 из 3" << QStringList{kOpen, kEarlier, kReveal, kCancel};
        // 0 of 0 stands for a place that isn't known: the counter is left out and no move buttons
        // are offered, while opening, revealing and cancelling remain.
        QTest::addRow("place unknown") << 0 << 0 << "В очереди" << QStringList{kOpen, kReveal, kCancel};
    }
    void queuedRows()
    {
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QString, status);
        QFETCH(QStringList, actions);
        // An old error of the entry stays hidden while it waits again.
        const DownloadEntry e = entry("a", DownloadStatus::queued, 0, 0, 0, QStringLiteral("Отменено"));
        // The place in the queue is not part of the entry. It comes in as a second argument, which
        // rows() leaves out for the other states.
        const DownloadRow row = DownloadRow::fromEntry(e, {position, length});
        QCOMPARE(row.status, status);
        QCOMPARE(row.actionTooltips(), actions);
        QVERIFY(!row.error);
        QCOMPARE(row.bar, DownloadRow::Bar::None);
    }

    // The engine stores the HTTP client's and the file system's wording; a
    // row reads in Russian whatever the failure was.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // This answer carries a reason phrase and the 403 one below does not, so the text must be
        // found from the number whether or not words follow it.
        QTest::addRow("not found") << "The server answered with status 404 (Not Found)"
                                   << "Файл не найден на сервере (404)";
        QTest::addRow("forbidden") << "The server answered with status 403"
                                   << "Сервер отказал в доступе (403)";
        QTest::addRow("range refused") << "The server answered with status 416"
                                       << "Сервер не может продолжить загрузку с этого места (416)";
        QTest::addRow("server error") << "The server answered with status 503 (Service Unavailable)"
                                      << "Ошибка на сервере (503)";
        // A status without a wording of its own still keeps its number, which is the one useful
        // detail for the user.
        QTest::addRow("other status") << "The server answered with status 429"
                                      << "Сервер ответил ошибкой 429";
        QTest::addRow("no answer") << "The connection timed out before the server answered"
                                   << "Сервер не ответил вовремя";
        QTest::addRow("stalled") << "The server sent no data for too long"
                                 << "Сервер перестал передавать данные";
        QTest::addRow("refused") << "Connection refused"
                                 << "Сервер отклонил соединение";
        // The host name stands in the middle of the message, so the match can't be a comparison
        // with one fixed string.
        QTest::addRow("unknown host") << "Host cdn.example.test not found"
                                      << "Сервер не найден";
        QTest::addRow("closed") << "Connection closed"
                                << "Сервер закрыл соединение";
        QTest::addRow("tls") << "SSL handshake failed: The certificate has expired"
                             << "Не удалось установить защищённое соединение";
        // The reason after the path decides the text, not the "cannot write" in front of it, and
        // the path itself is dropped.
        QTest::addRow("disk full") << "cannot write /media/film.mp4.part: No space left on device"
                                   << "Недостаточно места на диске";
        QTest::addRow("no rights") << "cannot open /media/film.mp4.part: Permission denied"
                                   << "Нет прав на запись в эту папку";
        QTest::addRow("no folder") << "cannot create directory /media/x"
                                   << "Не удалось создать папку для файла";
        QTest::addRow("rename") << "cannot rename /a.part to /a"
                                << "Не удалось сохранить файл";
        // "Bad state: " is a prefix in front of a text that is already Russian; it is cut off and
        // the rest is shown unchanged.
        QTest::addRow("our refusal") << "Bad state: Сервер передал файл не полностью"
                                     << "Сервер передал файл не полностью";
        QTest::addRow("already Russian") << "Прервано"
                                         << "Прервано";
        // Russian text passes through whole. The sizes must survive, so this can't be reduced to
        // the shorter disk-full wording above.
        QTest::addRow("no room") << "Недостаточно места на диске: нужно 1.2 GB, свободно 300 MB"
                                 << "Недостаточно места на диске: нужно 1.2 GB, свободно 300 MB";
        // Unrecognised English wording is replaced by a general sentence instead of reaching the
        // row.
        QTest::addRow("anything else") << "Unknown error"
                                       << "Не удалось загрузить файл";
    }
    void errorTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const DownloadRow row = DownloadRow::fromEntry(entry("a", DownloadStatus::failed, 0, 0, 0, stored));
        QCOMPARE(row.error.value_or(QString()), shown);
    }

    // Progress updates change rows in place (the focused row keeps its
    // delegate); only entries that come or go insert or remove rows.
    void modelMergesByIdentity()
    {
        DownloadsListModel model;
        model.setEntries({entry("a", DownloadStatus::downloading, 0, 100, 0), entry("b", DownloadStatus::completed, 5, 5, 0)});
        QCOMPARE(model.rowCount(), 2);
        // The spies are created after the first setEntries(), so the initial filling of the model
        // is not counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        model.setEntries({entry("a", DownloadStatus::downloading, 50, 100, 10), entry("b", DownloadStatus::completed, 5, 5, 0)});
        // Entry "b" is equal in both lists, so it must not be reported: one signal, for row 0.
        // Emitting for unchanged rows too would fail here.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(model.data(model.index(0), DownloadsListModel::StatusLine).toString(),
                 QStringLiteral("Загрузка 50% · 50 B / 100 B · 10 B/с"));
        // Progress alone leaves the actions (and so the row's buttons) alone.
        const auto progressRoles = changed.first().at(2).value<QList<int>>();
        QVERIFY(progressRoles.contains(DownloadsListModel::StatusLine));
        QVERIFY(progressRoles.contains(DownloadsListModel::Progress));
        QVERIFY(!progressRoles.contains(DownloadsListModel::Actions));
        // The spy keeps adding up, so it is emptied to make first() mean the next update.
        changed.clear();
        model.setEntries({entry("a", DownloadStatus::canceled, 50, 100, 0, QStringLiteral("Отменено")),
                          entry("b", DownloadStatus::completed, 5, 5, 0)});
        QCOMPARE(changed.size(), 1);
        // Cancelling swaps the cancel button for retry and delete, so this time the actions role
        // has to be among the changed ones.
        QVERIFY(changed.first().at(2).value<QList<int>>().contains(DownloadsListModel::Actions));
        model.setEntries({entry("a", DownloadStatus::downloading, 50, 100, 10), entry("b", DownloadStatus::completed, 5, 5, 0)});

        model.setEntries({entry("c", DownloadStatus::downloading, 0, 0, 0), entry("a", DownloadStatus::downloading, 50, 100, 10),
                          entry("b", DownloadStatus::completed, 5, 5, 0)});
        QCOMPARE(inserted.size(), 1);
        // The arguments of rowsInserted and rowsRemoved are parent, first, last, so index 1 is the
        // first affected row. Here "c" goes in at row 0, ahead of the existing two.
        QCOMPARE(inserted.first().at(1).toInt(), 0);

        model.setEntries({entry("c", DownloadStatus::downloading, 0, 0, 0), entry("b", DownloadStatus::completed, 5, 5, 0)});
        QCOMPARE(removed.size(), 1);
        // The list was c, a, b, so "a" leaves from row 1 and "b" moves up into its place.
        QCOMPARE(removed.first().at(1).toInt(), 1);
        // Checked before the reordering below, which is judged by its final order alone and not by
        // the signals it sends.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.data(model.index(1), DownloadsListModel::Id).toString(), QStringLiteral("b"));

        // A restarted download that moves to the front reorders the list.
        model.setEntries({entry("b", DownloadStatus::downloading, 0, 0, 0), entry("c", DownloadStatus::downloading, 0, 0, 0)});
        QCOMPARE(model.data(model.index(0), DownloadsListModel::Id).toString(), QStringLiteral("b"));
        QCOMPARE(model.data(model.index(1), DownloadsListModel::Id).toString(), QStringLiteral("c"));

        model.setEntries({});
        QCOMPARE(model.rowCount(), 0);
    }

    void cli_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        // Season and episode are given as strings here and show up in the subtitle as "S1 E2". The
        // total of 0 leaves the size as 1.5 KB alone.
        const QString canceled = QStringLiteral(
            "{\"id\":\"42|Дубляж|1|2\",\"movieId\":\"42\",\"movieTitle\":\"Фильм\",\"voice\":\"Дубляж\",\"season\":\"1\","
            "\"episode\":\"2\","
            "\"savePath\":\"/tmp/"
            "f.mp4\",\"status\":\"canceled\",\"bytesReceived\":1536,\"totalBytes\":0,\"speedBps\":0.0,\"error\":\"Отменено\"}");
        QTest::addRow("canceled") << QStringList{canceled} << 0
                                  << "{\"status\":\"Отменено · 1.5 KB\",\"subtitle\":\"Дубляж · S1 "
                                     "E2\",\"error\":\"Отменено\",\"progress\":null,\"actions\":[\"Открыть "
                                     "фильм\",\"Повторить\",\"Показать в папке\",\"Удалить\"]}";
        // The speed comes from the option, not from the JSON: 1536 / 1024 gives 1.5 KB/с. 256 of
        // 1024 bytes give 25% in the text and 0.25 as progress. Season, episode and error are
        // absent, which is accepted.
        QTest::addRow("running with --speed")
            << QStringList{"{\"voice\":\"Оригинал\",\"status\":\"downloading\",\"bytesReceived\":256,\"totalBytes\":1024}",
                           "--speed", "1536"}
            << 0
            << "{\"status\":\"Загрузка 25% · 256 B / 1.0 KB · 1.5 "
               "KB/с\",\"subtitle\":\"Оригинал\",\"error\":null,\"progress\":0.25,\"actions\":[\"Открыть фильм\",\"Показать в "
               "папке\",\"Отменить\"]}";
        // Progress has three forms in the output: null for no bar, a number for a known share, and
        // the string "indeterminate" when the total is unknown.
        QTest::addRow("running without a total") << QStringList{"{\"status\":\"downloading\",\"bytesReceived\":0}"} << 0
                                                 << "{\"status\":\"Загрузка… · "
                                                    "—\",\"subtitle\":\"\",\"error\":null,\"progress\":\"indeterminate\","
                                                    "\"actions\":[\"Открыть фильм\",\"Показать в папке\",\"Отменить\"]}";
        // Bad input must end with code 1 and nothing on standard output, so that a caller reading
        // the output can't mistake it for a row.
        QTest::addRow("not an object") << QStringList{"[1,2]"} << 1 << "";
        QTest::addRow("not JSON") << QStringList{"{"} << 1 << "";
        QTest::addRow("byte count of the wrong type") << QStringList{"{\"bytesReceived\":\"x\"}"} << 1 << "";
        QTest::addRow("negative speed") << QStringList{"{}", "--speed", "-1"} << 1 << "";
    }
    void cli()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QProcess p;
        // VYX_BINARY_DIR is joined to the path at compile time, so it must be defined as a string
        // literal, and the tool has to be built before this test runs.
        p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), QStringList{QStringLiteral("download-row")} + args);
        // This also returns false when the program could not be started, so a missing tool fails
        // here and not at the exit code.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), code);
        const QString printed = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        QCOMPARE(printed, out);
        // The two output channels are read separately, so the message checked here can't have
        // leaked into the empty output above.
        if (code != 0)
            QVERIFY(!p.readAllStandardError().isEmpty());
    }
};

// No window is needed for rows, the model or a child process, so a core application is enough. The
// generated moc code is included below because the Q_OBJECT class lives in a .cpp.
QTEST_GUILESS_MAIN(TestDownloadRow)
#include "test_download_row.moc"
