#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class CancelToken;

/// The update screen's controller: downloads the announced installer,
/// shows its progress, retries after a failure and installs it, after which
/// the application ends.
class UpdateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY inputChanged)
    Q_PROPERTY(QVariant sha256 READ sha256Variant WRITE setSha256Variant NOTIFY inputChanged)
    Q_PROPERTY(QVariant signature READ signatureVariant WRITE setSignatureVariant NOTIFY inputChanged)
    Q_PROPERTY(QVariant version READ versionVariant WRITE setVersionVariant NOTIFY inputChanged)
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stageChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY stageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
    enum class Stage { Downloading, Failed, Ready, Installing };
    Q_ENUM(Stage)
    using Progress = std::function<void(double)>;
    using Downloader = std::function<QCoro::Task<QString>(std::shared_ptr<CancelToken>, std::optional<QString>, Progress, QString,
                                                          std::optional<int>, std::optional<QString>)>;
    using Installer = std::function<QCoro::Task<void>(QString, std::optional<QString>)>;
    using Exit = std::function<void(int)>;

    explicit UpdateViewModel(QObject *parent = nullptr);
    /// Leaving the screen cancels the running attempt ("dispose").
    ~UpdateViewModel() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    std::optional<QString> sha256() const { return m_sha256; }
    void setSha256(const std::optional<QString> &sha256);
    std::optional<QString> signature() const { return m_signature; }
    void setSignature(const std::optional<QString> &signature);
    std::optional<int> version() const { return m_version; }
    void setVersion(const std::optional<int> &version);

    Stage stage() const { return m_stage; }
    /// The stage as a word, for the command line and logs.
    QString stageName() const;
    QString errorText() const { return m_errorText.value_or(QString()); }
    QString filePath() const { return m_filePath.value_or(QString()); }
    double progress() const { return m_progress; }

    /// Seams: the installer download, the installation and the process end.
    void setDownloader(Downloader downloader) { m_downloader = std::move(downloader); }
    void setInstaller(Installer installer) { m_installer = std::move(installer); }
    void setExit(Exit exit) { m_exit = std::move(exit); }

    /// A new attempt: run when the screen is first shown and by "Заново".
    Q_INVOKABLE void download();
    /// "Установить": verifies again and hands over to the update helper.
    Q_INVOKABLE void install();
    /// The screen goes: the running attempt stops and leaves no file.
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void inputChanged();
    void stageChanged();
    void progressChanged();

private:
    QVariant sha256Variant() const;
    void setSha256Variant(const QVariant &value);
    QVariant signatureVariant() const;
    void setSignatureVariant(const QVariant &value);
    QVariant versionVariant() const;
    void setVersionVariant(const QVariant &value);

    QCoro::Task<void> _download(std::shared_ptr<CancelToken> token);
    QCoro::Task<void> _install(QString path);
    void setStage(Stage stage);
    void fail(const QString &text);

    QString m_url;
    std::optional<QString> m_sha256;
    std::optional<QString> m_signature;
    std::optional<int> m_version;
    Stage m_stage = Stage::Downloading;
    double m_progress = 0;
    std::optional<QString> m_filePath;
    std::optional<QString> m_errorText;
    std::shared_ptr<CancelToken> m_cancelToken;
    Downloader m_downloader;
    Installer m_installer;
    Exit m_exit;
};
