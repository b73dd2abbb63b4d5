/*
 * Fills a hash with three fixed accounts at construction and answers lookups against it. The
 * accounts differ on purpose in group, devices, orders and followed films, and userRecord() gives
 * each its own mix of key spellings and value types. Both find() overloads return a pointer into
 * the hash, so a caller that gets the mutable one edits the stored account itself. Nothing here
 * inserts or removes accounts after the constructor, which keeps those pointers valid while the
 * store lives.
 */
#include "sample_accounts.h"

using nlohmann::json;

SampleAccounts::SampleAccounts()
{
    SampleUser premium;
    premium.key = premiumKey();
    premium.id = 4101;
    premium.name = QStringLiteral("Демо Премиум");
    premium.group = 1;
    premium.mail = QStringLiteral("premium@vyx.example");
    premium.telegramId = QStringLiteral("@vyx_premium");
    premium.tvToken = QStringLiteral("tvprem4101");
    // Covers both states of an order: an approved one carries the id and title of its film, an
    // open one keeps both keys with empty text.
    premium.orders = json::array({
        {{"date", "2026-11-02"},
         {"text", "Добавьте, пожалуйста, «Тихий берег 2»"},
         {"approved", 1},
         {"movie_id", "1002"},
         {"movie_title", "Тихий берег 2"}},
        {{"date", "2026-12-01"}, {"text", "Нет озвучки в 3 серии"}, {"approved", 0}, {"movie_id", ""}, {"movie_title", ""}},
    });
    // These ids fall in the block that the catalogue gives to its series, 1151 to 1240.
    premium.notifications = {QStringLiteral("1151"), QStringLiteral("1153")};
    m_users.insert(premium.key, premium);

    SampleUser free;
    free.key = freeKey();
    free.id = 4102;
    free.name = QStringLiteral("Демо Без Премиума");
    free.group = 4;
    free.mail = QStringLiteral("free@vyx.example");
    free.tvToken = QStringLiteral("tvfree4102");
    m_users.insert(free.key, free);

    SampleUser vip;
    vip.key = vipKey();
    vip.id = 4103;
    vip.name = QStringLiteral("Демо Группа 3");
    vip.group = 3;
    vip.mail = QStringLiteral("vip@vyx.example");
    vip.tvToken = QStringLiteral("tvvip4103");
    // Three devices equal kDeviceLimit, so this account starts with its list full.
    vip.devices = {QStringLiteral("living-room-tv"), QStringLiteral("phone"), QStringLiteral("laptop")};
    m_users.insert(vip.key, vip);
}

// The key is trimmed before the lookup, so surrounding spaces do not matter, but case does. An
// unknown key gives null.
SampleUser *SampleAccounts::find(const QString &key)
{
    const auto it = m_users.find(key.trimmed());
    return it == m_users.end() ? nullptr : &*it;
}

const SampleUser *SampleAccounts::find(const QString &key) const
{
    const auto it = m_users.constFind(key.trimmed());
    return it == m_users.cend() ? nullptr : &*it;
}

// Walks the accounts because the hash is keyed by account key, not by token. The comparison is
// exact and, unlike find(), does not trim.
bool SampleAccounts::knowsTvToken(const QString &token) const
{
    for (const SampleUser &u : m_users)
        if (u.tvToken == token)
            return true;
    return false;
}

// Orders, followed films and the account key are left out of the record.
json SampleAccounts::userRecord(const SampleUser &u) const
{
    // Each account writes its fields a little differently, as the service does.
    json j{{"id", u.id}, {"name", u.name.toStdString()}, {"mail", u.mail.toStdString()}};
    // The branch is chosen by key, not by group, so changing an account's group keeps its field
    // style.
    if (u.key == premiumKey()) {
        j["group"] = u.group;
        j["telegram_id"] = u.telegramId.toStdString();
        j["notif_email"] = true;
        j["notif_tg"] = false;
        j["tvToken"] = u.tvToken.toStdString();
    } else if (u.key == freeKey()) {
        j["group"] = QString::number(u.group).toStdString();
        j["notif_email"] = 0;
        // The usual spelling is present but null here, so a reader has to go on to tv_token to get
        // the value.
        j["tvToken"] = nullptr;
        j["tv_token"] = u.tvToken.toStdString();
    } else {
        j["group"] = u.group;
        j["notif_email"] = "yes";
        j["notif_tg"] = "1";
        // Written as a number, whereas the premium account sends a text handle under the same key.
        j["telegram_id"] = 77001234;
        j["tvtoken"] = u.tvToken.toStdString();
    }
    // Created before the loop so that an account without devices still sends an empty array.
    j["devices"] = json::array();
    for (const QString &d : u.devices)
        j["devices"].push_back(d.toStdString());
    return j;
}
