#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

/// Posts desktop notifications through the freedesktop notification service
/// where the platform has one; elsewhere available() is false and notify()
/// does nothing, so callers need no platform checks of their own.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject *parent = nullptr);
    ~DesktopNotifier() override;

    /// True when a notification service answers on the session bus.
    bool available() const;

    /// Shows one notification; actions are key/label pairs the user can pick
    /// (the key "default" is a click on the notification itself). Returns the
    /// service's id for it, or 0 when there is no service or it refused.
    uint notify(const QString &title, const QString &body, const QList<std::pair<QString, QString>> &actions = {});

Q_SIGNALS:
    /// The user picked an action of a notification this object posted.
    void actionInvoked(uint id, const QString &actionKey);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);

private:
    QList<uint> m_posted;
    bool m_connected = false;
};
