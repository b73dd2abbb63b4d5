/*
 * Prints the query the home screen would send for stored settings, together with the chips that
 * describe it. A copy of the settings backs a HomeFilterForm, an optional filter file is applied
 * to the form, and line() prints the result. With --then-settings, the values of a second copy are
 * written into the first through its setters, the form is told, and a second line shows the new
 * query. The order matters: preferences before the filter file, and the snapshot of saved filters
 * before the setters.
 */
#include "cli_command.h"

#include "data/api/main_api.h"
#include "data/dto/json_readers.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "ui/screens/home/filter_options.h"
#include "ui/screens/home/home_filter_form.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// An empty file is not an error here. The callers differ on it: openCopy() accepts it as settings,
// applyFilterFile() refuses it because it is not an object.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw CliError(QStringLiteral("home-query: cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

// The settings as the client stores them. Opening a store rewrites it (the
// one-time reset), so it opens a copy: the user's file is left as it is.
QCoro::Task<std::unique_ptr<Preferences>> openCopy(const QString &path, const QTemporaryDir &dir, int n)
{
    const QByteArray bytes = readFile(path);
    // Checked before copying so that the message names the user's file, not the copy. Blank
    // content skips the check.
    if (!bytes.trimmed().isEmpty() && !Json::accept(bytes.constData(), bytes.constData() + bytes.size()))
        throw CliError(QStringLiteral("home-query: %1 is not valid JSON").arg(path));
    // The number keeps the two copies apart in the shared folder: settings-1.json and
    // settings-2.json.
    const QString copy = dir.filePath(QStringLiteral("settings-%1.json").arg(n));
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw CliError(QStringLiteral("home-query: cannot copy %1").arg(path));
    // QFile buffers writes, so the copy is closed before Preferences opens it; otherwise the last
    // bytes might not be in the file yet.
    out.close();
    auto secrets = std::unique_ptr<SecretStore>(new MemorySecretStore());
    auto prefs = co_await Preferences::open(copy, std::move(secrets));
    co_return prefs;
}

// Returns one flag per entry of all, in the same order: with all = A, B, C the names ["C"] give
// false, false, true. Null selects nothing, and a repeated name changes nothing.
QList<bool> flagsOf(const Json &names, const QStringList &all, const char *what)
{
    QList<bool> flags(all.size(), false);
    if (names.is_null())
        return flags;
    if (!names.is_array())
        throw CliError(QStringLiteral("home-query: \"%1\" must be a list of names").arg(QLatin1String(what)));
    for (const Json &n : names) {
        // An entry that is not a string becomes -1 and fails like an unknown name. The match is
        // exact, including case.
        const qsizetype i = n.is_string() ? all.indexOf(QString::fromStdString(n.get<std::string>())) : -1;
        if (i < 0)
            throw CliError(QStringLiteral("home-query: unknown %1 %2").arg(QLatin1String(what), jsonText(n)));
        flags[i] = true;
    }
    return flags;
}

// Numbers are accepted beside strings, so 2010 and "2010" give the same text. Null gives an empty
// string.
QString textOf(const Json &v, const char *what)
{
    if (v.is_null())
        return {};
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).trimmed();
    if (v.is_number())
        return jsonText(v);
    throw CliError(QStringLiteral("home-query: \"%1\" must be text or a number").arg(QLatin1String(what)));
}

// Expects an object, since value() throws on other JSON types; applyFilterFile() makes sure of
// that first. A missing key and null both give the fallback, while 0 and 1 are refused.
bool flagOf(const Json &object, const char *key, bool fallback)
{
    const Json v = object.value(key, Json());
    if (v.is_null())
        return fallback;
    if (!v.is_boolean())
        throw CliError(QStringLiteral("home-query: \"%1\" must be true or false").arg(QLatin1String(key)));
    return v.get<bool>();
}

// The filter dialog's values, handed over as "Применить" does.
void applyFilterFile(HomeFilterForm &form, const QString &path)
{
    const QByteArray bytes = readFile(path);
    // With exceptions turned off, broken JSON yields a discarded value, which the object check
    // rejects with the same message as an array.
    const Json f = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!f.is_object())
        throw CliError(QStringLiteral("home-query: %1 is not a JSON object").arg(path));
    QString from, to;
    // Either end may be left open: [2000] sets only from, and [null, 2010] sets only to.
    if (const Json years = f.value("years", Json()); !years.is_null()) {
        if (!years.is_array() || years.size() > 2)
            throw CliError(QStringLiteral("home-query: \"years\" must be [from, to]"));
        from = years.size() > 0 ? textOf(years[0], "years") : QString();
        to = years.size() > 1 ? textOf(years[1], "years") : QString();
    }
    // Missing keys differ in effect. Without "countries" or "genres" nothing is selected there,
    // while the two hide flags and the rating keep what the form already holds. A "minRating" of
    // null is present, so it clears the rating. Note that to is passed before from.
    form.apply(flagsOf(f.value("countries", Json()), FilterOptions::countryNames(), "country"),
               flagsOf(f.value("genres", Json()), FilterOptions::genreNames(), "genre"),
               flagOf(f, "hideFunDubbing", form.hideFunDubbing()), flagOf(f, "hideTelesync", form.hideTelesync()), to,
               f.contains("minRating") ? textOf(f["minRating"], "minRating") : form.minRating(), from);
}

// The query is built by MainApi from the form's own arguments and then split into pairs, so it
// follows the client's query code. Values are shown decoded.
QString line(const HomeFilterForm &form)
{
    Json query = Json::object();
    const QUrlQuery items(MainApi::_contentQuery(form.arguments(QString())));
    for (const auto &[key, value] : items.queryItems(QUrl::FullyDecoded))
        query[key.toStdString()] = value.toStdString();
    Json chips = Json::array();
    for (const QString &chip : form.summaryLines())
        chips.push_back(chip.toStdString());
    return jsonText(Json{{"query", query}, {"chips", chips}});
}

} // namespace

VYX_CLI_COMMAND(QStringLiteral("home-query"), QStringLiteral("--settings FILE [--filter FILE] [--then-settings FILE]"),
                QStringLiteral("print the home screen's first listing request for stored settings as {query, chips}; with "
                               "--then-settings, also the next one after that change on the profile screen"),
                [](QStringList args) -> QCoro::Task<int> {
                    const CliArgs a(args);
                    const QString settingsPath = a.required(QStringLiteral("settings"));
                    const std::optional<QString> filterPath = a.option(QStringLiteral("filter"));
                    const std::optional<QString> thenPath = a.option(QStringLiteral("then-settings"));
                    // Declared before the preferences, so the folder with their files is removed
                    // only after they are destroyed.
                    QTemporaryDir dir;
                    if (!dir.isValid())
                        throw CliError(QStringLiteral("home-query: no temporary folder"));
                    std::unique_ptr<Preferences> prefs = co_await openCopy(settingsPath, dir, 1);
                    std::unique_ptr<Preferences> then;
                    // Opened before the first line is printed, so an unreadable second file gives
                    // an error and no output.
                    if (thenPath)
                        then = co_await openCopy(*thenPath, dir, 2);
                    // Declared after prefs and destroyed before it, so the raw pointer passed next
                    // stays valid for the form's lifetime.
                    HomeFilterForm form;
                    form.setPreferences(prefs.get());
                    if (filterPath)
                        applyFilterFile(form, *filterPath);
                    cliOut(line(form));
                    if (then) {
                        // The profile screen's setters, as a user on it would change them.
                        const SavedFilters before = SavedFilters::of(prefs.get());
                        prefs->setHideNSFW(then->hideNSFW());
                        prefs->setMinYear(then->minYear());
                        prefs->setMinRating(then->minRating());
                        prefs->setHideTelesync(then->hideTelesync());
                        prefs->setHideFunDubbing(then->hideFunDubbing());
                        // Needs the snapshot taken ahead of the setters; one taken now would
                        // already hold the new values and show no change.
                        form.savedChanged(before);
                        cliOut(line(form));
                    }
                    co_return 0;
                });
