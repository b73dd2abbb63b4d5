/*
 * Declares a QML type whose items property follows a database feed. The list stays empty until
 * start() has run with a repository, and itemsChanged tells bindings to read items again.
 */
#pragma once

#include "navigation/app_router.h"
#include "data/db/typed_feed.h"
#include "data/dto/notification_dto.h"
#include "ui/components/screen_controller.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MainRepository;

/// The films whose new episodes the user follows, from the database feed.
class SubscriptionsViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
public:
    explicit SubscriptionsViewModel(QObject *parent = nullptr);
    explicit SubscriptionsViewModel(MainRepository *repository, QObject *parent = nullptr);
    ~SubscriptionsViewModel() override;

    Q_INVOKABLE void start();
    const QList<NotificationDto> &subscriptions() const { return m_list; }
    QVariantList items() const;
    Q_INVOKABLE void openFilm(int index, AppRouter *router);

signals:
    void itemsChanged();

private:
    // Null until start() gets a feed, which is also how start() knows it already ran.
    std::unique_ptr<TypedFeed<NotificationDto>> m_feed;
    QList<NotificationDto> m_list;
};
