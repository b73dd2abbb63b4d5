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
    /// Windows has a save dialog that works with the keyboard; elsewhere the
    /// toolkit's fallback dialog accepts the highlighted list entry on Enter
    /// (replacing a file nobody chose), so the kit's own dialog asks instead.
    Q_PROPERTY(bool usesPlatformDialog READ usesPlatformDialog CONSTANT)
public:
    static SaveFileBridge *instance();
    static SaveFileBridge *create(QQmlEngine *, QJSEngine *);

    /// The chosen path, or none when the user dismissed the dialog.
    QCoro::Task<std::optional<QString>> choose(QString suggestedFileName, QString confirmText);

    /// Called by the dialog.
    Q_INVOKABLE void accept(const QUrl &file);
    Q_INVOKABLE void dismiss();

    static bool usesPlatformDialog();
    /// Why name in folder cannot be saved to, or an empty string when it can.
    Q_INVOKABLE QString problemWith(const QString &folder, const QString &name) const;
    /// Whether a file called name already exists in folder.
    Q_INVOKABLE bool exists(const QString &folder, const QString &name) const;
    Q_INVOKABLE QString localPath(const QUrl &url) const { return url.toLocalFile(); }
    /// The local path of name in folder, for accept().
    Q_INVOKABLE QUrl fileUrl(const QString &folder, const QString &name) const;

signals:
    /// The view opens the save dialog with these values.
    void requested(const QString &suggestedFileName, const QUrl &folder, const QString &confirmText);
    void answered();

private:
    SaveFileBridge() = default;
    std::optional<QString> m_answer;
};
