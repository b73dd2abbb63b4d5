#pragma once

#include "data/dto/movie_dto.h"
#include "ui/screens/player/player_controller.h"

#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <stdexcept>

class AppDatabase;
class ManualPlayerTimer;
class ScriptedPlayerPage;
class ScriptedPlayerWindow;

/// A player screen without a window: a PlayerController over a scripted
/// page, window and timer, driven by one-line events ("key Left",
/// "message TEXT", "message-from ORIGIN TEXT" (a frame of that origin),
/// "navigate URL" (the top-level page moved), "poll TEXT", "offer URL NAME",
/// ...). After each event it
/// reports the controller's state and what the event caused.
class PlayerSession : public QObject {
    Q_OBJECT
public:
    /// An event line that names no known event.
    class UnknownEvent : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };

    struct Options {
        std::optional<QString> url;
        std::optional<MovieDto> selectedFilm;
        /// The save dialog is dismissed instead of answering with a path in saveFolder.
        bool cancelSave = false;
        QString saveFolder;
        /// The database positions are saved to; a temporary one without it.
        std::optional<QString> dbPath;
    };

    explicit PlayerSession(Options options, QObject *parent = nullptr);
    ~PlayerSession() override;

    /// Applies one event; throws UnknownEvent for a line it does not know.
    QJsonObject apply(const QString &line);
    /// The state line without an event.
    QJsonObject state() const;

    PlayerController &controller() { return *m_controller; }
    ScriptedPlayerPage &page() { return *m_page; }
    ScriptedPlayerWindow &window() { return *m_window; }
    ManualPlayerTimer &timer() { return *m_timer; }
    ManualPlayerTimer &countdown() { return *m_countdown; }
    AppDatabase &database() { return *m_database; }

    /// Qt key code for an event's key name, or none.
    static std::optional<int> keyCode(const QString &name);

private:
    void dispatch(const QString &kind, const QString &rest);

    Options m_options;
    QTemporaryDir m_tempDir;
    std::unique_ptr<AppDatabase> m_database;
    ScriptedPlayerPage *m_page;
    ScriptedPlayerWindow *m_window;
    ManualPlayerTimer *m_timer;
    ManualPlayerTimer *m_countdown;
    PlayerController *m_controller;
    QJsonValue m_marked;
    QJsonValue m_download;
    QJsonValue m_snack;
    bool m_left = false;
};
