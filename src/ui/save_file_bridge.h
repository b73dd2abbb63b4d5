#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
#include <optional>

/// Hands the download engine's "where to save?" question to the window's
/// platform save dialog and the answer back. One question at a time; a new
/// question while one is open dismisses the old one.
class SaveFileBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static SaveFileBridge *instance();
    static SaveFileBridge *create(QQmlEngine *, QJSEngine *);

    /// The chosen path, or none when the user dismissed the dialog.
    QCoro::Task<std::optional<QString>> choose(QString suggestedFileName, QString confirmText);

    /// Called by the dialog.
    Q_INVOKABLE void accept(const QUrl &file);
    Q_INVOKABLE void dismiss();

signals:
    /// The view opens the save dialog with these values.
    void requested(const QString &suggestedFileName, const QUrl &folder, const QString &confirmText);
    void answered();

private:
    SaveFileBridge() = default;
    std::optional<QString> m_answer;
};
