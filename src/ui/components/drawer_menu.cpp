/*
 * Holds the drawer's rows in one static table and decides what choosing a row leads to. items()
 * turns the table into maps that QML can read, and actionFor() only returns a decision, leaving
 * the caller to carry it out. The FAQ row leads out of the application, through the address in the
 * configuration.
 */
#include "ui/components/drawer_menu.h"

#include "core/app_config.h"
#include "navigation/drawer_destination.h"

#include <QDesktopServices>
#include <QUrl>

const QList<DrawerMenu::Item> &DrawerMenu::menu()
{
    // Rows reach QML in this order; a true last field asks for a divider above the row.
    static const QList<Item> items{
        {QStringLiteral("Видео"), QStringLiteral("movie"), DrawerDestination::Videos, false},
        {QStringLiteral("ТВ-Каналы"), QStringLiteral("tv"), DrawerDestination::TvChannels, false},
        {QStringLiteral("Коллекции"), QStringLiteral("collections"), DrawerDestination::Collections, false},
        {QStringLiteral("История"), QStringLiteral("history"), DrawerDestination::History, true},
        {QStringLiteral("Подписки"), QStringLiteral("notifications"), DrawerDestination::Subscriptions, false},
        {QStringLiteral("Закладки"), QStringLiteral("bookmarkBorder"), DrawerDestination::Favorites, false},
        {QStringLiteral("Загрузки"), QStringLiteral("download"), DrawerDestination::Downloads, false},
        {QStringLiteral("Настройки"), QStringLiteral("settings"), DrawerDestination::Settings, true},
        {QStringLiteral("Ответы на вопросы"), QStringLiteral("helpOutline"), DrawerDestination::Faq, false},
        {QStringLiteral("О приложении"), QStringLiteral("infoOutline"), DrawerDestination::About, false},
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
    // The order of the tests matters. Signed out, Subscriptions suggests the login even when it is
    // the selected screen, and Faq opens its page before the comparison with the selection could
    // give CloseOnly.
    if (!signedIn && destination == DrawerDestination::Subscriptions)
        return SuggestLogin;
    if (destination == DrawerDestination::Faq)
        return OpenFaq;
    return destination == selected ? CloseOnly : Select;
}

QUrl DrawerMenu::faqUrl()
{
    const QUrl url(AppConfig::instance().faqUrl, QUrl::StrictMode);
    // A text such as "faq/index.html" parses as a valid relative URL, so the scheme is tested as
    // well.
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}

bool DrawerMenu::openFaq()
{
    const QUrl url = faqUrl();
    // An empty URL is not valid, so the browser is not asked; false can also mean that the system
    // could not open the page.
    return url.isValid() && QDesktopServices::openUrl(url);
}
