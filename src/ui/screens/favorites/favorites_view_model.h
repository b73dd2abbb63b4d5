#pragma once

#include "navigation/app_router.h"
#include "data/db/typed_feed.h"
#include "data/dto/favorite_dto.h"
#include "ui/components/screen_controller.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MainRepository;

/// The bookmarks in their three lists ("Смотрел", "Буду смотреть",
/// "Неинтересно"), following the database feed while the screen exists.
class FavoritesViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    /// The current tab's bookmarks as film tile fields.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
public:
    /// listId of each tab, in tab order.
    static constexpr int kListIds[] = {1, 2, 3};

    explicit FavoritesViewModel(QObject *parent = nullptr);
    explicit FavoritesViewModel(MainRepository *repository, QObject *parent = nullptr);
    ~FavoritesViewModel() override;

    Q_INVOKABLE void start();

    QStringList tabTitles() const;
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int index);
    /// The bookmarks of one tab, in the feed's order.
    QList<FavoriteDto> entries(int tab) const;
    QVariantList items() const;

    /// Deletes every bookmark of all three lists; the pages empty at once.
    Q_INVOKABLE void clear();
    /// Opens the film of the current tab's entry through the router.
    Q_INVOKABLE void openFilm(int index, AppRouter *router);

signals:
    void currentTabChanged();
    void itemsChanged();

private:
    void onFeed();

    std::unique_ptr<TypedFeed<FavoriteDto>> m_feed;
    QList<FavoriteDto> m_all;
    int m_currentTab = 0;
};
