#pragma once

#include "demo_config.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

struct SampleFilm {
    int id = 0;
    QString category; // the "Category" header value
    QString title;
    QString titleEn;
    int year = 2000;
    QStringList genres;
    QStringList countries;
    double kp = 0, imdb = 0, tmdb = 0, overall = 0, vyx = 0;
    int votesKp = 0, votesImdb = 0, votesTmdb = 0, votesVyx = 0;
    QString quality;
    bool originalAudio = false;
    int age = 12;
    int minutes = 90;
    QString collapseId;
    QString description;
    QList<int> actors, dubbing, directors, writers, producers, operators, composers;
    QList<int> sequels;
    int seasons = 0;
    int episodes = 0;
    bool canceled = false, finished = false, lgbt = false, adver = false;
    QDate premiereRu, premiereWorld;
    bool hasPoster = true;
    bool hasTorrents = true;
    int shape = 0; // which of the JSON spellings this film is written in
    int showcase = 0; // a film of sample_showcase.cpp (1, 2, 3), written its own way
};

struct SamplePerson {
    int id = 0;
    QString name;
    QString nameOrig;
    QDate birth;
    QString place;
    int height = 175;
};

// The deterministic catalogue: films, people, collections, comments, ratings.
class SampleCatalogue {
public:
    explicit SampleCatalogue(const DemoConfig &config);

    static constexpr int kPageSize = 24;

    const QList<SampleFilm> &films() const { return m_films; }
    const SampleFilm *film(int id) const;
    const SampleFilm *filmByCollapse(const QString &collapseId) const;
    const SamplePerson *person(int id) const;

    // Films of a category that pass the filter query, newest first.
    QList<const SampleFilm *> select(const QString &category, const QUrlQuery &query, bool ageRestricted) const;

    nlohmann::json listItem(const SampleFilm &film) const;
    nlohmann::json fullRecord(const SampleFilm &film) const;
    nlohmann::json castRecord(const SamplePerson &person) const;
    // People outside the generated cast with sparse pages (null when unknown).
    nlohmann::json sparseCastRecord(int personId) const;
    nlohmann::json collectionsRoot() const;
    nlohmann::json collection(int id) const; // null when unknown
    nlohmann::json comments(int filmId) const;
    void addComment(int filmId, const QString &author, const QString &text);
    // Records a vote and answers with the new global rating.
    nlohmann::json rate(int filmId, int rating);
    nlohmann::json playerUrls(const SampleFilm &film) const;
    nlohmann::json torrents(const SampleFilm &film) const;

    QString posterUrl(int filmId) const;
    QString personPhotoUrl(int personId) const;
    QString embedUrl(const SampleFilm &film) const;

private:
    void generatePeople();
    void generateFilms();
    void generateCollections();
    // The films that show every part of the film page (sample_showcase.cpp).
    void addShowcaseFilms();
    nlohmann::json showcasePlayerUrls(const SampleFilm &film) const;
    void showcaseRecord(const SampleFilm &film, nlohmann::json &record, bool full) const;
    nlohmann::json personList(const QList<int> &ids) const;
    nlohmann::json seasonsJson(const SampleFilm &film) const;

    DemoConfig m_config;
    QList<SampleFilm> m_films;
    QHash<int, int> m_filmIndex;
    QHash<QString, int> m_collapseIndex;
    QList<SamplePerson> m_people;
    struct Collection {
        int id;
        QString title;
        QList<int> films;
        bool itemsKey;
    };
    QList<Collection> m_collections;
    QHash<int, nlohmann::json> m_addedComments;
};
