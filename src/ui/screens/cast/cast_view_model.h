#pragma once

#include "navigation/app_router.h"
#include "data/dto/cast_full_dto.h"
#include "ui/components/screen_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MainRepository;

/// One person of a film's cast or crew: details and films by role. A
/// negative identifier (the route's value was not a number) loads nothing.
class CastViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 personId READ personId WRITE setPersonId NOTIFY sharedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasPerson READ hasPerson NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString originalName READ originalName NOTIFY changed)
    Q_PROPERTY(QString poster READ poster NOTIFY changed)
    /// Birth date, birthplace and height lines, those present.
    Q_PROPERTY(QStringList facts READ facts NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    /// One {heading, items} per role with films, in the page's order.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
public:
    explicit CastViewModel(QObject *parent = nullptr);
    CastViewModel(MainRepository *repository, qint64 personId, QObject *parent = nullptr);

    QCoro::Task<void> load();
    Q_INVOKABLE void start();

    qint64 personId() const { return m_id; }
    void setPersonId(qint64 id);
    bool loading() const { return m_loading; }
    bool hasPerson() const { return m_person.has_value(); }
    QString name() const;
    QString originalName() const;
    QString poster() const;
    QStringList facts() const;
    QString description() const;
    QVariantList sections() const;
    /// The roles with films, in order, with their films.
    QList<std::pair<QString, QList<MovieDto>>> roles() const;
    Q_INVOKABLE void openFilm(int section, int index, AppRouter *router);

signals:
    void changed();

private:
    qint64 m_id = -1;
    std::optional<CastFullDto> m_person;
    bool m_loading = true;
    bool m_started = false;
};
