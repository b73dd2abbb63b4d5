#pragma once

#include "data/repository/main_repository.h"

#include <QObject>
#include <QPointer>

/// Base of the screen controllers that reach the catalogue through the
/// repository, which their QML hands them as a typed property.
class RepositoryViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(MainRepository *repository READ repository WRITE setRepository NOTIFY repositoryChanged)
public:
    explicit RepositoryViewModel(QObject *parent = nullptr, MainRepository *repository = nullptr);

    MainRepository *repository() const { return m_repository; }
    void setRepository(MainRepository *repository);

signals:
    void repositoryChanged();

protected:
    // Guarded: QML may drop the repository before the controller.
    QPointer<MainRepository> m_repository;
};
