#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QVariant>
#include <optional>

/// What a screen gets once its browser view is ready.
class DesktopPlayerHandle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopPlayerHandle() override = default;

    /// Runs the script in the current page; its result decoded from JSON,
    /// none when the view is gone.
    virtual QCoro::Task<std::optional<QJsonValue>> executeScript(QString script) = 0;

    /// For QML: runs the script and answers with scriptFinished(requestId, ...).
    Q_INVOKABLE void executeScriptAsync(int requestId, const QString &script);

Q_SIGNALS:
    /// A message posted by the page, decoded once from its JSON form.
    void webMessage(const QJsonValue &value);
    void scriptFinished(int requestId, bool ok, const QVariant &result);

private:
    QCoro::Task<> runForQml(int requestId, QString script);
};
