/*
 * Loads one person through the repository and derives what the page shows from that single record.
 * start() runs load() once; load() fills m_person and emits changed(), after which the getters
 * give its values, or empty ones when there is no person. roles() is the common base of sections()
 * and openFilm(), which keeps the positions shown and the positions clicked in step.
 */
#include "ui/screens/cast/cast_view_model.h"

#include "data/repository/main_repository.h"
#include "navigation/app_router.h"

CastViewModel::CastViewModel(QObject *parent) : ScreenController(parent) { }

CastViewModel::CastViewModel(MainRepository *repository, qint64 personId, QObject *parent)
    : ScreenController(parent, repository), m_id(personId)
{ }

// Only stores the identifier. It has to be set before start(), since a later change does not load
// anything by itself.
void CastViewModel::setPersonId(qint64 id)
{
    m_id = id;
    emit sharedChanged();
}

void CastViewModel::start()
{
    if (m_started)
        return;
    m_started = true;
    load();
}

QCoro::Task<void> CastViewModel::load()
{
    // Nothing can be asked for, so loading ends with m_person still as it was, which is empty on a
    // first load.
    if (m_id < 0 || !m_repository) {
        m_loading = false;
        emit changed();
        co_return;
    }
    QPointer<CastViewModel> self(this);
    std::optional<CastFullDto> person = co_await m_repository->getCast(m_id);
    // The page may have been closed during the wait; its members are gone then.
    if (!self)
        co_return;
    m_person = std::move(person);
    m_loading = false;
    emit changed();
}

QString CastViewModel::name() const
{
    return m_person ? m_person->title : QString();
}
QString CastViewModel::originalName() const
{
    return m_person ? m_person->titleOrig.value_or(QString()) : QString();
}
QString CastViewModel::poster() const
{
    return m_person ? m_person->poster.value_or(QString()) : QString();
}
QString CastViewModel::description() const
{
    return m_person ? m_person->description.value_or(QString()) : QString();
}

QStringList CastViewModel::facts() const
{
    QStringList out;
    if (!m_person)
        return out;
    if (m_person->dateofbirth)
        out << QStringLiteral("Дата рождения: ") + *m_person->dateofbirth;
    if (m_person->placeofbirth)
        out << QStringLiteral("Место рождения: ") + *m_person->placeofbirth;
    if (m_person->height)
        out << QStringLiteral("Рост: ") + *m_person->height;
    return out;
}

QList<std::pair<QString, QList<MovieDto>>> CastViewModel::roles() const
{
    QList<std::pair<QString, QList<MovieDto>>> out;
    if (!m_person)
        return out;
    // Pointers avoid copying lists that may turn out empty. They point into m_person and are used
    // only within this call.
    const std::pair<const char *, const QList<MovieDto> *> all[] = {
        {"Актёр", &m_person->actors},        {"Дублёр ролей", &m_person->actorsDubl}, {"Режиссер", &m_person->directors},
        {"Сценарист", &m_person->scenario},  {"Оператор", &m_person->operator_},      {"Продюсер", &m_person->producers},
        {"Композитор", &m_person->composer},
    };
    for (const auto &[heading, films] : all) {
        if (!films->isEmpty())
            out.append({QString::fromUtf8(heading), *films});
    }
    return out;
}

QVariantList CastViewModel::sections() const
{
    QVariantList out;
    for (const auto &[heading, films] : roles()) {
        QVariantList items;
        items.reserve(films.size());
        for (const MovieDto &m : films)
            items.append(m.cardFields());
        out.append(QVariantMap{{QStringLiteral("heading"), heading}, {QStringLiteral("items"), items}});
    }
    return out;
}

// The section number counts only roles that have films. If a person has films just as director and
// producer, section 0 is the director list and section 1 the producer list. Indexes outside the
// current lists are ignored.
void CastViewModel::openFilm(int section, int index, AppRouter *router)
{
    const auto list = roles();
    if (section < 0 || section >= list.size() || index < 0 || index >= list[section].second.size())
        return;
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->openMovie(list[section].second[index]);
}
