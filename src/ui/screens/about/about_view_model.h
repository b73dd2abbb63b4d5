#pragma once

#include "ui/components/screen_controller.h"
#include "data/dto/update_check_result.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// The About screen's controller: the version and terms texts, and the
/// update check on demand.
class AboutViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString termsText READ termsText CONSTANT)
    Q_PROPERTY(bool inAppUpdates READ inAppUpdates NOTIFY dependenciesChanged)
    Q_PROPERTY(QString updatesNote READ updatesNote NOTIFY dependenciesChanged)
public:
    explicit AboutViewModel(QObject *parent = nullptr);

    bool checking() const { return m_checking; }
    QString message() const { return m_message.value_or(QString()); }
    static QString versionText();
    /// The terms of use with the support address of the configuration.
    static QString termsText();
    /// False for a copy the user cannot update in place (a system package).
    bool inAppUpdates() const { return m_inAppUpdates; }
    /// Where updates come from when the application cannot update itself.
    QString updatesNote() const;
    /// The folder of the running program, whose place decides whether the
    /// application may update itself (tests point it elsewhere).
    void setProgramFolder(const QString &folder);

    /// "Проверить обновления".
    Q_INVOKABLE void checkUpdate();
    /// The update dialog closed; accepted opens the update screen.
    Q_INVOKABLE void updateDialogClosed(bool accepted);
    const std::optional<UpdateCheckResult> &offered() const { return m_offered; }

Q_SIGNALS:
    void dependenciesChanged();
    void stateChanged();
    /// Open the update dialog (without "Пропустить") with this changelog.
    void offerUpdate(const QString &changelog);

private:
    QCoro::Task<void> _checkUpdate();

    bool m_checking = false;
    std::optional<QString> m_message;
    std::optional<UpdateCheckResult> m_offered;
    bool m_inAppUpdates = true;
};
