/*
 * Decides whether and when a found update is offered, and logs each check result. setResult()
 * stores the finding, take() releases its changelog once and marks the dialog open, and closed()
 * ends the dialog and forgets the finding.
 */
#include "ui/screens/home/home_update_offer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHomeUpdateOffer, "vyx.home.update")

void HomeUpdateOffer::setResult(const std::optional<UpdateCheckResult> &result)
{
    m_result = result;
    if (!result) {
        qCInfo(lcHomeUpdateOffer).noquote() << "HomeViewModel: checkUpdate returned null (pcversion/ failed or empty)";
        return;
    }
    // The flag and the address go in through one arg() call, so a percent sequence inside the
    // address is not taken for a place marker.
    qCInfo(lcHomeUpdateOffer).noquote() << QStringLiteral("HomeViewModel: update check OK server=%1 local=%2 newer=%3 url=%4")
                                               .arg(result->version)
                                               .arg(m_localBuild)
                                               .arg(result->version > m_localBuild ? QStringLiteral("true")
                                                                                   : QStringLiteral("false"),
                                                    result->url);
}

std::optional<QString> HomeUpdateOffer::take(bool splashShown)
{
    if (!splashShown || m_dialogShown || m_declined)
        return std::nullopt;
    // The build must be strictly newer: 120 against a local 120 offers nothing.
    if (!m_result || m_result->version <= m_localBuild)
        return std::nullopt;
    m_dialogShown = true;
    // An update without a changelog is still offered, with an empty text; only nullopt means no
    // offer.
    return m_result->changelog.value_or(QString());
}

std::optional<UpdateCheckResult> HomeUpdateOffer::closed(bool accepted)
{
    std::optional<UpdateCheckResult> install;
    if (accepted)
        install = m_result;
    else
        m_declined = true;
    // Cleared for both answers, after the copy for the caller was made, so take() has nothing to
    // offer until another result is set.
    m_result.reset();
    m_dialogShown = false;
    return install;
}
