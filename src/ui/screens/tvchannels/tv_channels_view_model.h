#pragma once

#include "ui/components/screen_controller.h"
#include "data/dto/tv_channel.h"
#include "data/dto/tv_channel_category.h"
#include "state/livetv/live_tv_opening.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class LiveTvBackend;
class UrlOpener;

/// The channel list: categories, search, pinned channels first, and
/// opening a channel with its refusals. The screen sets the shared objects
/// (or a test gives a backend) and calls start().
class TvChannelsViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY categoriesChanged)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY categoriesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY channelsChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY channelsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY channelsChanged)
    Q_PROPERTY(QVariantList shownChannels READ shownChannelsVariant NOTIFY channelsChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(bool premium READ premium NOTIFY accountChanged)

public:
    using OpenDecision = LiveTvOpening::Decision;

    static inline const QString kUnavailable = LiveTvOpening::kUnavailable;
    static inline const QString kNoTvToken = LiveTvOpening::kNoTvToken;
    static inline const QString kNoTvServer = LiveTvOpening::kNoTvServer;
    static inline const QString kUnresolved = LiveTvOpening::kUnresolved;
    static inline const QString kListFailed = QStringLiteral("Не удалось загрузить список каналов");
    static constexpr int kSnackMs = 4000;

    explicit TvChannelsViewModel(QObject *parent = nullptr);
    /// For C++ owners: a ready backend and where external addresses go.
    TvChannelsViewModel(std::shared_ptr<LiveTvBackend> backend, std::shared_ptr<UrlOpener> opener, QObject *parent = nullptr);
    ~TvChannelsViewModel() override;

    /// Loads the categories and selects the first. Later calls do nothing.
    Q_INVOKABLE void start();
    QCoro::Task<void> _loadCategories();
    Q_INVOKABLE void selectCategory(int index);
    QCoro::Task<void> _selectCategory(qint64 id, int index);
    QCoro::Task<void> selectFavorites();

    QStringList categoryNames() const;
    /// The selected tab: "Избранное" comes first while a channel is pinned.
    int selectedCategoryIndex() const;
    std::optional<qint64> selectedCategoryId() const { return m_selectedCategoryId; }
    bool loading() const { return m_loading; }
    /// Why the categories or channels could not be loaded; empty when they were.
    QString failureText() const { return m_failureText; }
    /// "Повторить": the categories again, or the selected category's channels.
    Q_INVOKABLE void retry();
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    const QList<TvChannel> &channels() const { return m_channels; }
    QList<TvChannel> _filtered() const;
    QVariantList shownChannelsVariant() const;
    bool signedIn() const;
    bool premium() const;

    /// The programme guide grid of the selected tab.
    Q_INVOKABLE void openGuide();
    bool favoritesSelected() const { return m_favoritesSelected; }
    static inline const QString kFavorites = QStringLiteral("Избранное");

    Q_INVOKABLE void togglePin(qint64 channelId);
    Q_INVOKABLE bool isPinned(qint64 channelId) const;
    /// Opens the shown channel with that id (the card's activation).
    Q_INVOKABLE void openChannel(qint64 channelId);
    /// The whole opening sequence for one channel; emits what the screen shows.
    QCoro::Task<std::optional<OpenDecision>> _openChannel(TvChannel channel);

    /// The shown order: a blank query shows all, otherwise names containing
    /// it (either case); pinned channels first, each group in list order.
    static QList<TvChannel> filtered(const QList<TvChannel> &channels, const QString &query, const QSet<qint64> &pinned);
    // The opening steps live in LiveTvOpening, shared with the guide grid.
    static std::optional<OpenDecision> checkBeforeAccount(const TvChannel &channel, LiveTvBackend &backend)
    {
        return LiveTvOpening::checkBeforeAccount(channel, backend);
    }
    static QCoro::Task<void> ensureAccount(std::shared_ptr<LiveTvBackend> backend)
    {
        return LiveTvOpening::ensureAccount(std::move(backend));
    }
    static OpenDecision decideWithAccount(const TvChannel &channel, LiveTvBackend &backend)
    {
        return LiveTvOpening::decideWithAccount(channel, backend);
    }
    static QString maskTokens(QString address, const QString &userToken, const QString &tvToken)
    {
        return LiveTvOpening::maskTokens(std::move(address), userToken, tvToken);
    }

signals:
    void categoriesChanged();
    void channelsChanged();
    void accountChanged();
    /// A transient message for the bottom of the window.
    void snackBar(const QString &text, int durationMs);
    /// Show the sign-in suggestion titled "ТВ-каналы".
    void loginSuggested();
    /// The live player was asked for (also done through the router when set).
    void channelOpened(const QString &address, qint64 categoryId, qint64 channelId);
    void externalOpened(const QString &address);

private:
    void appViewModelSet(AppViewModel *previous) override;
    void preferencesSet(Preferences *previous) override;
    void ensureBackend();
    void noteFailure(bool failed);

    std::shared_ptr<LiveTvBackend> m_backend;
    std::shared_ptr<UrlOpener> m_opener;
    bool m_started = false;

    QList<TvChannelCategory> m_categories;
    QList<TvChannel> m_channels;
    std::optional<qint64> m_selectedCategoryId;
    int m_selectedCategoryIndex = 0;
    bool m_loading = true;
    QString m_failureText;
    QString m_query;
    // Bumped by each selection: channels of an earlier selection are dropped.
    int m_selection = 0;
    bool m_favoritesSelected = false;
    QHash<qint64, qint64> m_categoryOf; ///< favourites: the category a channel opens in
    bool hasFavorites() const;
    int tabOffset() const { return hasFavorites() ? 1 : 0; }
};
