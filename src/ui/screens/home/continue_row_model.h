#pragma once

#include "data/db/watch_position.h"
#include "data/repository/main_repository.h"
#include "state/app_view_model.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The home screen's "Продолжить просмотр" row: the latest unfinished film or
/// episode of each film, read from the saved positions. Enter resumes it in
/// the player with the saved voice; "Убрать из списка" takes the film off.
class ContinueRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MainRepository *repository READ repository WRITE setRepository NOTIFY servicesChanged)
    Q_PROPERTY(AppViewModel *appViewModel READ appViewModel WRITE setAppViewModel NOTIFY servicesChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { Title = Qt::UserRole + 1, Poster, Progress, PartLabel, CollapseId };
    static constexpr int kLimit = 20;

    explicit ContinueRowModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    MainRepository *repository() const { return m_repository; }
    void setRepository(MainRepository *repository);
    AppViewModel *appViewModel() const { return m_appViewModel; }
    void setAppViewModel(AppViewModel *appViewModel);
    const QList<ContinueItem> &items() const { return m_items; }

    /// "С1 Э3" for an episode, "" for a film.
    static QString partLabel(const WatchPosition &at);

    /// Reads the row again from the database.
    Q_INVOKABLE void refresh();
    /// Opens the player where the item stopped; false (with a message) when
    /// its film or episode address is not known.
    Q_INVOKABLE bool resume(int index, QObject *router);
    Q_INVOKABLE void remove(int index);

Q_SIGNALS:
    void servicesChanged();
    void countChanged();
    void message(const QString &text);

private:
    QPointer<MainRepository> m_repository;
    QPointer<AppViewModel> m_appViewModel;
    QList<ContinueItem> m_items;
};
