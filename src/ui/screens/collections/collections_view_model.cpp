/*
 * Fetches the list of collections once and maps it to plain values for the view. start() guards
 * load(), which replaces m_collections and emits changed(); items() and openCollection() then work
 * on that same list, so a row's index is valid for both.
 */
#include "ui/screens/collections/collections_view_model.h"

#include "data/repository/main_repository.h"
#include "navigation/app_router.h"

CollectionsViewModel::CollectionsViewModel(QObject *parent) : ScreenController(parent) { }

CollectionsViewModel::CollectionsViewModel(MainRepository *repository, QObject *parent) : ScreenController(parent, repository) { }

void CollectionsViewModel::start()
{
    if (m_started)
        return;
    m_started = true;
    load();
}

QCoro::Task<void> CollectionsViewModel::load()
{
    if (!m_repository)
        co_return;
    QPointer<CollectionsViewModel> self(this);
    const std::optional<CollectionsRoot> root = co_await m_repository->getCollections();
    if (!self)
        co_return;
    // A missing answer becomes an empty list, not an error, and loading still ends.
    m_collections = root ? root->collections : QList<CollectionOverview>{};
    m_loading = false;
    emit changed();
}

QVariantList CollectionsViewModel::items() const
{
    QVariantList out;
    out.reserve(m_collections.size());
    for (const CollectionOverview &c : m_collections) {
        out.append(QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("title"), c.title},
                               {QStringLiteral("poster"), c.poster.value_or(QString())}});
    }
    return out;
}

void CollectionsViewModel::openCollection(int index, AppRouter *router)
{
    // Guards against an index from a view that does not match the current list.
    if (index < 0 || index >= m_collections.size())
        return;
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->openCollection(m_collections[index]);
}
