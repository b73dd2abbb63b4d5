/*
 * Holds the filter dialog's choices and merges them with the saved preferences into the arguments
 * of a listing request. Years, countries and genres belong to the form alone, while rating,
 * telesync and dubbing are optional overrides that fall back to the preference when empty. apply()
 * stores an override only where the dialog differs from the preference, and savedChanged() drops
 * it when that preference changes. arguments() produces the effective values, summaryLines() only
 * the form's own choices.
 */
#include "ui/screens/home/home_filter_form.h"

#include "data/prefs/preferences.h"
#include "ui/screens/home/filter_options.h"

#include <algorithm>

namespace {
// Pairs flags and names by position and stops at the shorter list. No set flag gives an empty
// string, which nonEmpty() then turns into no filter.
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

// Both flag lists have their full length from the start, so a position is valid before the first
// apply().
HomeFilterForm::HomeFilterForm() : m_countries(kCountryCount, false), m_genres(kGenreCount, false) { }

void HomeFilterForm::setPreferences(Preferences *preferences)
{
    m_preferences = preferences;
}

// Returns exactly `size` flags: missing entries are false and surplus ones are ignored. With size
// 15, a list of 3 values is followed by 12 false flags.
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

SavedFilters SavedFilters::of(const Preferences *preferences)
{
    SavedFilters f;
    // Without preferences the defaults apply: minYear -1 excludes no year, and all switches are
    // off.
    if (!preferences)
        return f;
    f.hideNSFW = preferences->hideNSFW();
    f.minYear = preferences->minYear();
    f.minRating = preferences->getMinRatingString();
    f.hideTelesync = preferences->hideTelesync();
    f.hideFunDubbing = preferences->hideFunDubbing();
    return f;
}

SavedFilters HomeFilterForm::saved() const
{
    return SavedFilters::of(m_preferences.data());
}

QString HomeFilterForm::minRating() const
{
    // The preferences are read again at each call, so without an override a changed setting shows
    // at once.
    return m_minRating.value_or(saved().minRating);
}
bool HomeFilterForm::hideTelesync() const
{
    return m_hideTelesync.value_or(saved().hideTelesync);
}
bool HomeFilterForm::hideFunDubbing() const
{
    return m_hideFunDubbing.value_or(saved().hideFunDubbing);
}
bool HomeFilterForm::hideNSFW() const
{
    // The dialog has no override for this one; only the preference decides.
    return saved().hideNSFW;
}

QStringList HomeFilterForm::summaryLines() const
{
    QStringList lines;
    if (!m_yearFrom.isEmpty()) {
        // From "2010" to "2020" reads "по году (2010 – 2020)"; without an end year only "2010" is
        // shown.
        lines.append(m_yearTo.isEmpty() ? QStringLiteral("по году (%1)").arg(m_yearFrom)
                                        : QStringLiteral("по году (%1 – %2)").arg(m_yearFrom, m_yearTo));
    }
    const auto count = [](const QList<bool> &flags) { return int(std::count(flags.begin(), flags.end(), true)); };
    if (const int n = count(m_countries); n > 0)
        lines.append(QStringLiteral("по странам (%1 шт)").arg(n));
    if (const int n = count(m_genres); n > 0)
        lines.append(QStringLiteral("по жанрам (%1 шт)").arg(n));
    // Only what the request carries: a setting the dialog switched off
    // while it is saved on sends nothing, so no line may claim it.
    if (m_minRating && !m_minRating->isEmpty())
        lines.append(QStringLiteral("по рейтингу (%1)").arg(*m_minRating));
    if (m_hideTelesync.value_or(false))
        lines.append(QStringLiteral("не отображать TS"));
    if (m_hideFunDubbing.value_or(false))
        lines.append(QStringLiteral("оригинальная озвука"));
    return lines;
}

ContentFilters HomeFilterForm::arguments(const QString &searchText) const
{
    const SavedFilters settings = saved();
    ContentFilters f;
    f.search = nonEmpty(searchText);
    f.year = nonEmpty(m_yearFrom);
    f.toYear = nonEmpty(m_yearTo);
    // Negative means no limit is set, so the field is left out of the request.
    if (settings.minYear >= 0)
        f.excludeYear = settings.minYear;
    f.country = nonEmpty(joinChosen(FilterOptions::countryNames(), m_countries));
    f.genre = nonEmpty(joinChosen(FilterOptions::genreNames(), m_genres));
    // An override may be empty on purpose: with "5" saved and "" chosen in the dialog, value_or()
    // yields "" and no rating is sent.
    f.excludeRating = nonEmpty(m_minRating.value_or(settings.minRating));
    if (m_hideTelesync.value_or(settings.hideTelesync))
        f.excludeQuality = QStringLiteral("TS");
    if (m_hideFunDubbing.value_or(settings.hideFunDubbing))
        f.originalAudio = true;
    if (settings.hideNSFW)
        f.age = true;
    return f;
}

void HomeFilterForm::apply(const QList<bool> &countries, const QList<bool> &genres, bool hideFunDubbing, bool hideTelesync,
                           const QString &yearTo, const QString &minRating, const QString &yearFrom)
{
    m_countries = countries;
    // Afterwards every position up to the count exists, whatever length the caller passed.
    m_countries.resize(kCountryCount, false);
    m_genres = genres;
    m_genres.resize(kGenreCount, false);
    // A value equal to the saved setting is no choice of the dialog's: it
    // keeps following the setting.
    const SavedFilters settings = saved();
    // With true saved and false chosen the result holds false, which is not the same as holding
    // nothing: it switches the setting off for this form.
    const auto apart = [](const auto &value, const auto &savedValue) {
        return value == savedValue ? std::nullopt : std::optional(value);
    };
    m_hideFunDubbing = apart(hideFunDubbing, settings.hideFunDubbing);
    m_hideTelesync = apart(hideTelesync, settings.hideTelesync);
    m_minRating = apart(minRating, settings.minRating);
    m_yearTo = yearTo;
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
}

// Needs the values from before the change, because the preferences already return the new ones.
// Settings that stayed equal keep their override.
void HomeFilterForm::savedChanged(const SavedFilters &before)
{
    const SavedFilters now = saved();
    if (now.minRating != before.minRating)
        m_minRating.reset();
    if (now.hideTelesync != before.hideTelesync)
        m_hideTelesync.reset();
    if (now.hideFunDubbing != before.hideFunDubbing)
        m_hideFunDubbing.reset();
}
