#include "ui/screens/home/home_filter_form.h"

#include "data/prefs/preferences.h"
#include "ui/screens/home/filter_options.h"

#include <algorithm>

namespace {
QString joinChosen(const QStringList &names, const QList<bool> &flags)
{
    QStringList chosen;
    for (int i = 0; i < flags.size() && i < names.size(); ++i) {
        if (flags[i])
            chosen.append(names[i]);
    }
    return chosen.join(QLatin1Char(','));
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

HomeFilterForm::HomeFilterForm() : m_countries(kCountryCount, false), m_genres(kGenreCount, false) {}

void HomeFilterForm::setPreferences(Preferences *preferences)
{
    m_preferences = preferences;
}

QList<bool> HomeFilterForm::flagsFrom(const QVariantList &list, int size)
{
    QList<bool> out(size, false);
    for (int i = 0; i < size && i < list.size(); ++i)
        out[i] = list[i].toBool();
    return out;
}

QVariantList HomeFilterForm::toVariant(const QList<bool> &flags)
{
    QVariantList out;
    out.reserve(flags.size());
    for (bool f : flags)
        out.append(f);
    return out;
}

QString HomeFilterForm::minRating() const
{
    if (!m_minRating)
        m_minRating = m_preferences ? m_preferences->getMinRatingString() : QString();
    return *m_minRating;
}

bool HomeFilterForm::hideTelesync() const
{
    if (!m_hideTelesync)
        m_hideTelesync = m_preferences && m_preferences->hideTelesync();
    return *m_hideTelesync;
}

bool HomeFilterForm::hideFunDubbing() const
{
    if (!m_hideFunDubbing)
        m_hideFunDubbing = m_preferences && m_preferences->hideFunDubbing();
    return *m_hideFunDubbing;
}

bool HomeFilterForm::hideNSFW() const
{
    if (!m_hideNSFW)
        m_hideNSFW = m_preferences && m_preferences->hideNSFW();
    return *m_hideNSFW;
}

QStringList HomeFilterForm::summaryLines() const
{
    QStringList lines;
    if (!m_yearFrom.isEmpty()) {
        lines.append(m_yearTo.isEmpty() ? QStringLiteral("по году (%1)").arg(m_yearFrom)
                                        : QStringLiteral("по году (%1 – %2)").arg(m_yearFrom, m_yearTo));
    }
    const auto count = [](const QList<bool> &flags) { return int(std::count(flags.begin(), flags.end(), true)); };
    if (const int n = count(m_countries); n > 0)
        lines.append(QStringLiteral("по странам (%1 шт)").arg(n));
    if (const int n = count(m_genres); n > 0)
        lines.append(QStringLiteral("по жанрам (%1 шт)").arg(n));
    const QString savedRating = m_preferences ? m_preferences->getMinRatingString() : QString();
    if (minRating() != savedRating)
        lines.append(QStringLiteral("по рейтингу (%1)").arg(minRating()));
    if (hideTelesync() != (m_preferences && m_preferences->hideTelesync()))
        lines.append(QStringLiteral("не отображать TS"));
    if (hideFunDubbing() != (m_preferences && m_preferences->hideFunDubbing()))
        lines.append(QStringLiteral("оригинальная озвука"));
    return lines;
}

ContentFilters HomeFilterForm::arguments(const QString &searchText) const
{
    ContentFilters f;
    f.search = nonEmpty(searchText);
    f.year = nonEmpty(m_yearFrom);
    f.toYear = nonEmpty(m_yearTo);
    if (m_preferences && m_preferences->minYear() >= 0)
        f.excludeYear = m_preferences->minYear();
    f.country = nonEmpty(joinChosen(FilterOptions::countryNames(), m_countries));
    f.genre = nonEmpty(joinChosen(FilterOptions::genreNames(), m_genres));
    f.excludeRating = nonEmpty(minRating());
    if (hideTelesync())
        f.excludeQuality = QStringLiteral("TS");
    if (hideFunDubbing())
        f.originalAudio = true;
    if (hideNSFW())
        f.age = true;
    return f;
}

void HomeFilterForm::apply(const QList<bool> &countries, const QList<bool> &genres, bool hideFunDubbing,
                           bool hideTelesync, const QString &yearTo, const QString &minRating, const QString &yearFrom)
{
    m_countries = countries;
    m_countries.resize(kCountryCount, false);
    m_genres = genres;
    m_genres.resize(kGenreCount, false);
    m_hideFunDubbing = hideFunDubbing;
    m_hideTelesync = hideTelesync;
    m_yearTo = yearTo;
    m_minRating = minRating;
    m_yearFrom = yearFrom;
}

void HomeFilterForm::clear()
{
    m_yearFrom.clear();
    m_yearTo.clear();
    m_countries.fill(false);
    m_genres.fill(false);
    m_minRating.reset();
    m_hideTelesync.reset();
    m_hideFunDubbing.reset();
    m_hideNSFW.reset();
    minRating();
    hideTelesync();
    hideFunDubbing();
    hideNSFW();
}
