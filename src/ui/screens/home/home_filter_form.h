#pragma once

#include "data/api/content_filters.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class Preferences;

/// The saved content filters of the profile screen, as one comparable value.
struct SavedFilters {
    bool hideNSFW = false;
    int minYear = -1;
    QString minRating;
    bool hideTelesync = false;
    bool hideFunDubbing = false;

    static SavedFilters of(const Preferences *preferences);
    bool operator==(const SavedFilters &) const = default;
};

/// The home screen's filter: the year range, the chosen countries and genres
/// and the rating and sound settings, with the chip's summary lines and the
/// filter arguments handed to the repository. The settings-backed values
/// follow the saved settings at every read; the filter dialog can set one
/// apart from them, and a later change of that setting on the profile
/// screen replaces the dialog's choice.
class HomeFilterForm {
public:
    static constexpr int kGenreCount = 15;
    static constexpr int kCountryCount = 70;

    HomeFilterForm();

    void setPreferences(Preferences *preferences);

    QString yearFrom() const { return m_yearFrom; }
    QString yearTo() const { return m_yearTo; }
    const QList<bool> &countries() const { return m_countries; }
    const QList<bool> &genres() const { return m_genres; }
    QString minRating() const;
    bool hideTelesync() const;
    bool hideFunDubbing() const;
    bool hideNSFW() const;

    /// The lines of the filter chip: what differs from the saved settings.
    QStringList summaryLines() const;
    /// The repository's filter values for a listing with this search text.
    ContentFilters arguments(const QString &searchText) const;

    /// Takes the dialog's values; flag lists are cut or padded to their length.
    void apply(const QList<bool> &countries, const QList<bool> &genres, bool hideFunDubbing, bool hideTelesync,
               const QString &yearTo, const QString &minRating, const QString &yearFrom);
    /// Empties the years and the choices and goes back to the saved settings.
    void clear();
    /// The saved settings changed from `before`: the dialog's choices for
    /// the settings that changed give way to them.
    void savedChanged(const SavedFilters &before);

    static QList<bool> flagsFrom(const QVariantList &list, int size);
    static QVariantList toVariant(const QList<bool> &flags);

private:
    QPointer<Preferences> m_preferences;
    QString m_yearFrom;
    QString m_yearTo;
    QList<bool> m_countries;
    QList<bool> m_genres;
    SavedFilters saved() const;

    // What the dialog set apart from the saved settings; none follows them.
    std::optional<QString> m_minRating;
    std::optional<bool> m_hideTelesync;
    std::optional<bool> m_hideFunDubbing;
};
