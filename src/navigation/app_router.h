#pragma once

#include "navigation/route_table.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class AppViewModel;
struct MovieDto;
struct UpdateCheckResult;
struct CollectionOverview;
struct TvChannel;

/// The application's router: a stack of locations resolved against the
/// route table. "go" replaces the stack, "push" adds on top, back pops.
/// The QML side mirrors the stack with a StackView driven by the signals.
class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY stackChanged)
    Q_PROPERTY(QVariantMap current READ currentVariant NOTIFY stackChanged)
    Q_PROPERTY(QVariantList entries READ entriesVariant NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stackChanged)
public:
    static constexpr const char *kInitialLocation = "/x";

    /// appViewModel receives the selected film of the "open a film"
    /// callbacks; it may be null where those are not used.
    explicit AppRouter(AppViewModel *appViewModel, QObject *parent = nullptr);

    QString location() const { return m_stack.last().location; }
    const RouteEntry &current() const { return m_stack.last(); }
    const QList<RouteEntry> &stack() const { return m_stack; }
    int depth() const { return int(m_stack.size()); }
    bool canGoBack() const { return m_stack.size() > 1; }
    QVariantMap currentVariant() const { return current().toVariantMap(); }
    QVariantList entriesVariant() const;

    /// Replaces the whole stack with location.
    Q_INVOKABLE void go(const QString &location, const QVariant &extra = {});
    /// Puts location on top of the stack.
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = {});
    /// Leaves the top screen; false (and nothing changes) at the bottom.
    Q_INVOKABLE bool back();
    /// The way home from the "page not found" page.
    Q_INVOKABLE void goHome() { go(QString::fromLatin1(kInitialLocation)); }

    /// Drawer codes (DrawerDestination): 0 and below go to a top-level
    /// section, positive codes push; any other code does nothing.
    Q_INVOKABLE void navigateAppDrawerDestination(int code);
    /// The location a drawer code leads to; empty for a code that leads nowhere.
    static QString drawerLocation(int code);

    // Navigation callbacks the routes hand to their screens.
    void openMovie(const MovieDto &movie);
    Q_INVOKABLE void openMovieById(const QString &id);
    Q_INVOKABLE void play(const QString &address);
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void openPerson(qint64 id);
    void openUpdate(const UpdateCheckResult &update);
    /// openUpdate with the record's fields (sha256 or signature "" = none).
    Q_INVOKABLE void openUpdateWith(const QString &url, qint64 version, const QString &sha256 = {},
                                    const QString &signature = {});
    void openCollection(const CollectionOverview &collection);
    Q_INVOKABLE void openCollectionWith(qint64 id, const QString &title);
    /// programmeStart (Unix seconds): play the channel's programme of that start instead of live.
    void openChannel(const QString &address, const std::optional<qint64> &categoryId, const std::optional<qint64> &channelId,
                     const TvChannel &channel, const std::optional<qint64> &programmeStart = std::nullopt);
    /// The programme guide grid of a category, or of the favourites (categoryId < 0).
    Q_INVOKABLE void openTvGuide(qint64 categoryId);

signals:
    /// After every change of the stack.
    void stackChanged();
    /// An entry (RouteEntry::toVariantMap) was put on top.
    void pushed(const QVariantMap &entry);
    /// The top entry was removed.
    void popped();
    /// The whole stack was replaced by entry.
    void replaced(const QVariantMap &entry);

private:
    QPointer<AppViewModel> m_appViewModel;
    QList<RouteEntry> m_stack;
};

/// The router the root component creates once per run, starting at "/x".
std::unique_ptr<AppRouter> createAppRouter(AppViewModel *appViewModel);
