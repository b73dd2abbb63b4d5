#pragma once

#include "data/dto/update_check_result.h"

#include <QString>
#include <optional>

/// The update offer of the home screen: the check's result and whether the
/// dialog is open or was declined. It is made at most once per screen, and
/// only after the splash, for a build newer than this one.
class HomeUpdateOffer {
public:
    explicit HomeUpdateOffer(qint64 localBuild) : m_localBuild(localBuild) { }

    const std::optional<UpdateCheckResult> &result() const { return m_result; }
    bool dialogShown() const { return m_dialogShown; }
    bool declined() const { return m_declined; }

    /// Stores what the check found (none: the check failed) and logs it.
    void setResult(const std::optional<UpdateCheckResult> &result);
    /// The changelog to offer now (marking the dialog open), or none when
    /// the splash still shows, a dialog is open, the offer was declined or
    /// nothing newer is known.
    std::optional<QString> take(bool splashShown);
    /// The dialog's skip action.
    void decline() { m_declined = true; }
    /// The offer taken could not be shown: it may be taken again.
    void postpone() { m_dialogShown = false; }
    /// The dialog closed; returns the result to install when it was accepted.
    std::optional<UpdateCheckResult> closed(bool accepted);
    void dismiss() { m_result.reset(); }

private:
    qint64 m_localBuild;
    std::optional<UpdateCheckResult> m_result;
    bool m_dialogShown = false;
    bool m_declined = false;
};
