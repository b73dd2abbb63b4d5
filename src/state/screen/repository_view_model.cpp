/*
 * Stores the repository QML hands over and emits repositoryChanged on each set, even when it is
 * unchanged.
 */
#include "state/screen/repository_view_model.h"

RepositoryViewModel::RepositoryViewModel(QObject *parent, MainRepository *repository) : QObject(parent), m_repository(repository)
{ }

void RepositoryViewModel::setRepository(MainRepository *repository)
{
    m_repository = repository;
    emit repositoryChanged();
}
