#pragma once

#include <QObject>
#include <QPointer>

class MainRepository;

/// Base of the screen controllers that reach the catalogue through the
/// repository, which their QML hands them as a property.
class RepositoryViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *repository READ repositoryObject WRITE setRepositoryObject NOTIFY repositoryChanged)
public:
    explicit RepositoryViewModel(QObject *parent = nullptr, MainRepository *repository = nullptr);

signals:
    void repositoryChanged();

protected:
    // Guarded: QML may drop the repository before the controller.
    QPointer<MainRepository> m_repository;

private:
    QObject *repositoryObject() const;
    void setRepositoryObject(QObject *object);
};
