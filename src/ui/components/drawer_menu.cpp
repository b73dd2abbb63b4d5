#include "ui/components/drawer_menu.h"

#include "app/app_config.h"

#include <QDesktopServices>
#include <QUrl>

const QList<DrawerMenu::Item> &DrawerMenu::menu()
{
    static const QList<Item> items{
        {QStringLiteral("Видео"), QStringLiteral("movie"), 0, false},
        {QStringLiteral("ТВ-Каналы"), QStringLiteral("tv"), -1, false},
        {QStringLiteral("Коллекции"), QStringLiteral("collections"), -2, false},
        {QStringLiteral("История"), QStringLiteral("history"), 2, true},
        {QStringLiteral("Подписки"), QStringLiteral("notifications"), 3, false},
        {QStringLiteral("Закладки"), QStringLiteral("bookmarkBorder"), 4, false},
        {QStringLiteral("Загрузки"), QStringLiteral("download"), 5, false},
        {QStringLiteral("Настройки"), QStringLiteral("settings"), 1, true},
        {QStringLiteral("Ответы на вопросы"), QStringLiteral("helpOutline"), 8, false},
        {QStringLiteral("О приложении"), QStringLiteral("infoOutline"), 10, false},
    };
    return items;
}

QVariantList DrawerMenu::items() const
{
    QVariantList out;
    for (const Item &item : menu()) {
        out.append(QVariantMap{{QStringLiteral("label"), item.label},
                               {QStringLiteral("icon"), item.icon},
                               {QStringLiteral("destination"), item.destination},
                               {QStringLiteral("dividerBefore"), item.dividerBefore}});
    }
    return out;
}

DrawerMenu::Action DrawerMenu::actionFor(int destination, int selected, bool signedIn)
{
    if (!signedIn && destination == kSubscriptions)
        return SuggestLogin;
    if (destination == kFaq)
        return OpenFaq;
    return destination == selected ? CloseOnly : Select;
}

QUrl DrawerMenu::faqUrl()
{
    const QUrl url(AppConfig::instance().faqUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}

bool DrawerMenu::openFaq()
{
    const QUrl url = faqUrl();
    return url.isValid() && QDesktopServices::openUrl(url);
}
