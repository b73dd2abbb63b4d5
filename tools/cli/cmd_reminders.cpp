#include "cli_command.h"

#include "data/db/app_database.h"
#include "data/dto/json_readers.h"
#include "state/livetv/tv_reminders.h"

namespace {

qint64 integerArg(const QString &name, const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw CliError(QStringLiteral("reminders: %1 must be an integer, got \"%2\"").arg(name, text));
    return v;
}

Json reminderJson(const TvReminder &r)
{
    return Json{{"channelId", r.channelId},
                {"channelName", r.channelName.toStdString()},
                {"title", r.title.toStdString()},
                {"start", r.start},
                {"end", r.end}};
}

Json listJson(const QList<TvReminder> &list)
{
    Json out = Json::array();
    for (const TvReminder &r : list)
        out.push_back(reminderJson(r));
    return out;
}

const QString kUsage = QStringLiteral(
    "--db PATH (add CHANNEL_ID TITLE START END [--name CHANNEL_NAME] | remove CHANNEL_ID START | list | due --now UNIX)");

} // namespace

VYX_CLI_COMMAND(
    QStringLiteral("reminders"), kUsage,
    QStringLiteral("add, remove and list the programme reminders of a database; due prints the notices due at a time "
                   "and removes the passed reminders"),
    [](QStringList args) -> QCoro::Task<int> {
        const CliArgs a(args);
        const QString path = a.required(QStringLiteral("db"));
        const QStringList p = a.positional();
        if (p.isEmpty())
            throw CliError(QStringLiteral("usage: reminders ") + kUsage);
        const QString action = p.first();
        const auto expect = [&](qsizetype n) {
            if (p.size() != n)
                throw CliError(QStringLiteral("reminders %1: wrong number of arguments; usage: reminders ").arg(action) + kUsage);
        };
        // Checked before the file is touched: bad arguments change nothing.
        TvReminder reminder;
        if (action == QLatin1String("add")) {
            expect(5);
            reminder.channelId = integerArg(QStringLiteral("CHANNEL_ID"), p[1]);
            reminder.title = p[2];
            reminder.start = integerArg(QStringLiteral("START"), p[3]);
            reminder.end = integerArg(QStringLiteral("END"), p[4]);
            reminder.channelName = a.option(QStringLiteral("name")).value_or(QString());
            if (reminder.end <= reminder.start)
                throw CliError(QStringLiteral("reminders add: END must be after START"));
        } else if (action == QLatin1String("remove")) {
            expect(3);
            reminder.channelId = integerArg(QStringLiteral("CHANNEL_ID"), p[1]);
            reminder.start = integerArg(QStringLiteral("START"), p[2]);
        } else if (action == QLatin1String("list")) {
            expect(1);
        } else if (action == QLatin1String("due")) {
            expect(1);
        } else {
            throw CliError(QStringLiteral("reminders: unknown action \"%1\"; usage: reminders ").arg(action) + kUsage);
        }
        const qint64 now =
            action == QLatin1String("due") ? integerArg(QStringLiteral("--now"), a.required(QStringLiteral("now"))) : 0;
        try {
            const auto database = AppDatabase::openFile(path);
            if (action == QLatin1String("add")) {
                database->insertReminder(reminder);
                cliOut(jsonText(reminderJson(reminder)));
            } else if (action == QLatin1String("remove")) {
                const bool removed = database->removeReminder(reminder.channelId, reminder.start);
                cliOut(jsonText(Json{{"removed", removed}}));
            } else if (action == QLatin1String("list")) {
                cliOut(jsonText(listJson(database->reminders())));
            } else {
                cliOut(jsonText(listJson(TvReminders::takeDue(*database, now))));
            }
        } catch (const DatabaseError &e) {
            throw CliError(e.message());
        }
        co_return 0;
    });
