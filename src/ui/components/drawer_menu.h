#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

/// The side drawer's fixed menu and the decision taken when an item is
/// chosen (`_closeDrawerAndSelect`).
class DrawerMenu : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items CONSTANT)
public:
    enum Action {
        CloseOnly, ///< the current screen's own item
        Select, ///< report the destination, then close
        SuggestLogin, ///< close, ask to sign in; "Войти" selects 1
        OpenFaq, ///< close, open the FAQ page in the system browser
    };
    Q_ENUM(Action)

    struct Item {
        QString label;
        QString icon; ///< Material icon name
        int destination; ///< a DrawerDestination code
        bool dividerBefore;
    };

    explicit DrawerMenu(QObject *parent = nullptr) : QObject(parent) { }

    static const QList<Item> &menu();
    /// {label, icon, destination, dividerBefore} per item, in order.
    QVariantList items() const;
    Q_INVOKABLE static DrawerMenu::Action actionFor(int destination, int selected, bool signedIn);
    /// The FAQ address of the configuration; invalid when it does not parse.
    Q_INVOKABLE static QUrl faqUrl();
    /// Opens the FAQ page; false when its address cannot be parsed.
    Q_INVOKABLE static bool openFaq();
};
