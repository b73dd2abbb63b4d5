/*
 * Declares the account record and the in-memory store that hands out pointers to it by key, so
 * edits made through the mutable find() last as long as the store object.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

struct SampleUser {
    QString key;
    int id = 0;
    QString name;
    int group = 0;
    QString mail;
    QString telegramId;
    QString tvToken;
    QStringList devices;
    // Starts as an empty array, not JSON null, so an account without orders still serialises as a
    // list.
    nlohmann::json orders = nlohmann::json::array();
    QStringList notifications; // film ids the user follows
};

// Demo accounts with their devices, requests and subscriptions (in memory).
class SampleAccounts {
public:
    SampleAccounts();

    static constexpr int kDeviceLimit = 3;
    static QString premiumKey() { return QStringLiteral("vyxprem7demo2user4key9a1"); }
    static QString freeKey() { return QStringLiteral("vyxfree3demo8user5key6b2"); }
    static QString vipKey() { return QStringLiteral("vyxvip55demo6user1key3c8"); }

    SampleUser *find(const QString &key);
    const SampleUser *find(const QString &key) const;
    bool knowsTvToken(const QString &token) const;
    nlohmann::json userRecord(const SampleUser &user) const;

private:
    QHash<QString, SampleUser> m_users;
};
