/*
 * Keeps the repository that QML assigns and signals each assignment, even one of the same object.
 */
#include "state/repository_view_model.h"

#include "data/repository/main_repository.h"

RepositoryViewModel::RepositoryViewModel(QObject *parent, MainRepository *repository)
    : QObject(parent), m_repository(repository)
{
}

QObject *RepositoryViewModel::repositoryObject() const { return m_repository; }

void RepositoryViewModel::setRepositoryObject(QObject *object)
{
    // Null or an object of another class leaves the pointer null.
    m_repository = qobject_cast<MainRepository *>(object);
    emit repositoryChanged();
}
