/*
 * Runs a player controller without a browser or a real window and reports what each event line did
 * to it. The constructor connects the controller to its scripted surroundings and to callbacks
 * that note what it asks for. apply() clears the notes of the previous event, dispatch() turns the
 * line into a call on the page, the window, a timer or the controller, and state() gathers the
 * outcome as JSON. Marks, downloads, snacks and the script list belong to one event, while m_left
 * stays set once the controller has asked to leave.
 */
#include "testing/player_session.h"

#include "data/db/app_database.h"
#include "testing/manual_player_timer.h"
#include "testing/scripted_player_page.h"
#include "testing/scripted_player_window.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>

namespace {

// An absent text becomes an explicit JSON null, which keeps it distinct from an empty text.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The arguments are taken by value because a coroutine can outlive the objects of its caller. None
// stands for a dismissed dialog.
QCoro::Task<std::optional<DownloadEntry>> answerSaveDialog(PlayerController::DownloadRequest request, bool cancel, QString folder)
{
    if (cancel)
        co_return std::nullopt;
    DownloadEntry entry;
    entry.movieId = request.movieId;
    entry.movieTitle = request.title;
    entry.poster = request.poster;
    entry.url = request.url;
    entry.referer = request.referer;
    entry.cookie = request.cookies;
    // The folder "/tmp/a" and the name "film.mp4" give "/tmp/a/film.mp4".
    entry.savePath = QDir(folder).filePath(request.fileName);
    co_return entry;
}

} // namespace

PlayerSession::PlayerSession(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_page(new ScriptedPlayerPage(this)),
      m_window(new ScriptedPlayerWindow(this)), m_timer(new ManualPlayerTimer(this)), m_countdown(new ManualPlayerTimer(this)),
      m_controller(new PlayerController(this))
{
    // m_tempDir is declared before m_database, so on destruction the database goes first and its
    // folder is removed afterwards.
    const QString dbPath = m_options.dbPath.value_or(m_tempDir.filePath(QStringLiteral("positions.db")));
    m_database = AppDatabase::openFile(dbPath);
    // The app caches the films it plays; so does the session, for the continue row's titles.
    if (m_options.selectedFilm)
        m_database->upsertMovie(*m_options.selectedFilm);
    m_controller->setWindowSeam(m_window);
    m_controller->setTimer(m_timer);
    m_controller->setCountdownTimer(m_countdown);
    m_controller->setPositionDatabase(m_database.get());
    m_controller->setUrl(m_options.url.value_or(QString()));
    const std::optional<MovieDto> film = m_options.selectedFilm;
    m_controller->setSelectedMovie([film] { return film; });
    // Without a pair, season and episode are both null in the mark.
    m_controller->setWatchedMarker([this](const QString &collapseId, const PlayerController::SeasonAndEpisode &pair) {
        m_marked = QJsonObject{{QStringLiteral("collapseId"), collapseId},
                               {QStringLiteral("season"), pair ? QJsonValue(pair->first) : QJsonValue()},
                               {QStringLiteral("episode"), pair ? QJsonValue(pair->second) : QJsonValue()}};
    });
    m_controller->setDownloadStarter([this](PlayerController::DownloadRequest r) {
        // Noted before the dialog answers, so a cancelled save still shows in the state. It also
        // has to happen before r is moved into the dialog call.
        m_download = QJsonObject{{QStringLiteral("movieId"), r.movieId},
                                 {QStringLiteral("title"), r.title},
                                 {QStringLiteral("poster"), optionalText(r.poster)},
                                 {QStringLiteral("referer"), r.referer},
                                 {QStringLiteral("fileName"), r.fileName},
                                 {QStringLiteral("url"), r.url},
                                 {QStringLiteral("cookies"), optionalText(r.cookies)}};
        return answerSaveDialog(std::move(r), m_options.cancelSave, m_options.saveFolder);
    });
    connect(m_controller, &PlayerController::leaveRequested, this, [this] { m_left = true; });
    // The signal's number is dropped, and if one event shows several texts the last one is kept.
    connect(m_controller, &PlayerController::snackRequested, this, [this](const QString &text, int) { m_snack = text; });
    // The browser is ready from the start; its page has no data yet.
    m_controller->setHandle(m_page);
    m_controller->syncFullscreenFlag();
}

// Deleting it in the body also puts it ahead of m_database, which it was given as a raw pointer.
// The page, the window and the timers are children of the session and go later, in the QObject
// destructor.
PlayerSession::~PlayerSession()
{
    // The controller goes first: it still talks to the window on its way out.
    delete m_controller;
}

std::optional<int> PlayerSession::keyCode(const QString &name)
{
    // Looked up before QKeySequence because the names here have their own meaning: "Enter" is
    // Key_Return, where a key sequence would read it as the keypad's Key_Enter. The names are
    // case-sensitive.
    static const QHash<QString, int> named{
        {QStringLiteral("Escape"), Qt::Key_Escape}, {QStringLiteral("Back"), Qt::Key_Back},
        {QStringLiteral("Left"), Qt::Key_Left},     {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Enter"), Qt::Key_Return},  {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("F"), Qt::Key_F},           {QStringLiteral("F11"), Qt::Key_F11},
    };
    if (const auto it = named.constFind(name); it != named.cend())
        return *it;
    // Any other single key by its usual name ("A", "Tab", "F5").
    const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
    // Combinations such as "Ctrl+A" and sequences of several keys are refused, as the result can
    // carry just one plain key.
    if (sequence.count() == 1 && sequence[0].keyboardModifiers() == Qt::NoModifier && sequence[0].key() != Qt::Key_unknown)
        return int(sequence[0].key());
    return std::nullopt;
}

// The notes are cleared before the event, so a line that throws UnknownEvent leaves them empty and
// returns no state.
QJsonObject PlayerSession::apply(const QString &line)
{
    m_page->clear();
    m_marked = QJsonValue();
    m_download = QJsonValue();
    m_snack = QJsonValue();
    const QString kind = line.section(QLatin1Char(' '), 0, 0);
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    // Only the first space splits the line: "key Left repeat" gives the kind "key" and the rest
    // "Left repeat". Further spaces are kept, since message and poll pass the rest on as it
    // stands.
    const QString rest = space < 0 ? QString() : line.mid(space + 1);
    dispatch(kind, rest);
    return state();
}

void PlayerSession::dispatch(const QString &kind, const QString &rest)
{
    // For the events that take separate arguments; those carrying free text use rest instead,
    // because splitting loses repeated spaces.
    const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (kind == QLatin1String("message")) {
        m_page->post(QJsonValue(rest));
    } else if (kind == QLatin1String("message-from") && !words.isEmpty()) {
        // A frame of that origin posts the rest of the line through the relay.
        m_page->postFrom(words[0], QJsonValue(rest.section(QLatin1Char(' '), 1)));
    } else if (kind == QLatin1String("navigate") && words.size() == 1) {
        m_page->navigate(words[0]);
    } else if (kind == QLatin1String("message-json")) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(rest.toUtf8(), &error);
        // Valid JSON is not enough: an array is refused too, before anything reaches the page.
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw UnknownEvent("message-json needs a JSON record: " + rest.toStdString());
        m_page->post(doc.object());
    } else if (kind == QLatin1String("key")) {
        // "key Left repeat" sets the flag. Any other second word, or a third one, leaves it false,
        // and the size check below then rejects the line.
        const bool repeat = words.size() == 2 && words[1] == QLatin1String("repeat");
        const std::optional<int> key = words.isEmpty() ? std::nullopt : keyCode(words[0]);
        if (!key || (words.size() != 1 && !repeat))
            throw UnknownEvent("unknown key: " + rest.toStdString());
        m_controller->handleKey(*key, repeat);
    } else if (kind == QLatin1String("window") && rest == QLatin1String("fullscreen-entered")) {
        m_window->userChanges(true);
    } else if (kind == QLatin1String("window") && rest == QLatin1String("fullscreen-left")) {
        m_window->userChanges(false);
    } else if (kind == QLatin1String("poll")) {
        // The text stays in place for later ticks until another poll event replaces it. fire()
        // does nothing while the timer is stopped, so the text then waits unread.
        m_page->setPageData(rest);
        m_timer->fire();
    } else if (kind == QLatin1String("poll-none") && rest.isEmpty()) {
        // The page-data script now gives no result at all, whereas "poll" without a text makes it
        // answer with an empty string.
        m_page->setPageData(std::nullopt);
        m_timer->fire();
    } else if (kind == QLatin1String("position")
               && (words.size() == 2 || (words.size() == 3 && words[2] == QLatin1String("paused")))) {
        bool okPosition = false;
        bool okDuration = false;
        const double position = words[0].toDouble(&okPosition);
        const double duration = words[1].toDouble(&okDuration);
        if (!okPosition || !okDuration)
            throw UnknownEvent("position needs SECONDS DURATION: " + rest.toStdString());
        // "position 90 3600 paused" gives position 90, duration 3600 and paused true; without the
        // third word paused is false. The end of the video is not reported this way but through
        // the "ended" event, which calls the controller directly.
        const QJsonObject playback{{QStringLiteral("position"), position},
                                   {QStringLiteral("duration"), duration},
                                   {QStringLiteral("paused"), words.size() == 3},
                                   {QStringLiteral("ended"), false}};
        m_page->setPlayback(QString::fromUtf8(QJsonDocument(playback).toJson(QJsonDocument::Compact)));
        m_timer->fire();
    } else if (kind == QLatin1String("ended") && rest.isEmpty()) {
        m_controller->handleEnded();
    } else if (kind == QLatin1String("countdown") && rest.isEmpty()) {
        // Ticks the countdown timer alone; the timer behind poll and position does not move.
        m_countdown->fire();
    } else if (kind == QLatin1String("offer") && words.size() >= 2) {
        // Cookies are the rest of the line: "a=1; b=2" holds spaces.
        DesktopDownloadOffer offer;
        offer.url = words[0];
        offer.suggestedFileName = words[1];
        // For "offer URL film.mp4 a=1; b=2" the fields from the third on give "a=1; b=2". With
        // just two words the text is empty.
        offer.cookies = rest.trimmed().section(QLatin1Char(' '), 2).trimmed();
        m_controller->handleDownloadOffer(offer);
    } else {
        // A known kind with unfitting arguments ends up here as well, such as "ended now" or
        // "navigate" without an address.
        throw UnknownEvent("unknown event: " + (kind + QLatin1Char(' ') + rest).trimmed().toStdString());
    }
}

// Changes nothing, so it can be called between events; the notes of the last event stay until the
// next apply().
QJsonObject PlayerSession::state() const
{
    // A default QJsonValue is null, and that is what the report shows until a position has been
    // saved.
    QJsonValue saved;
    if (const std::optional<WatchPosition> &w = m_controller->lastSaved())
        saved = QJsonObject{{QStringLiteral("collapseId"), w->collapseId}, {QStringLiteral("season"), w->season},
                            {QStringLiteral("episode"), w->episode},       {QStringLiteral("voice"), optionalText(w->voice)},
                            {QStringLiteral("position"), w->position},     {QStringLiteral("duration"), w->duration}};
    QJsonValue nextOffer;
    if (const auto &offer = m_controller->nextOffer())
        nextOffer = QJsonObject{{QStringLiteral("season"), offer->link.season},
                                {QStringLiteral("episode"), offer->link.episode},
                                {QStringLiteral("seconds"), offer->seconds}};
    // The optional is tested, not the number, so a resume point of 0 is reported as 0 and not as
    // null.
    const std::optional<double> resumeAt = m_controller->resumeAt();
    return {{QStringLiteral("url"), m_controller->url()},
            {QStringLiteral("resumeAt"), resumeAt ? QJsonValue(*resumeAt) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("saved"), saved.isUndefined() ? QJsonValue(QJsonValue::Null) : saved},
            {QStringLiteral("nextOffer"), nextOffer.isUndefined() ? QJsonValue(QJsonValue::Null) : nextOffer},
            {QStringLiteral("resumeMessage"), m_controller->resumeMessage()},
            {QStringLiteral("osFullscreen"), m_controller->osFullscreen()},
            {QStringLiteral("controlsActive"), m_controller->controlsActive()},
            {QStringLiteral("adActive"), m_controller->adActive()},
            {QStringLiteral("commands"), QJsonArray::fromStringList(m_page->commands())},
            {QStringLiteral("marked"), m_marked},
            {QStringLiteral("download"), m_download},
            {QStringLiteral("left"), m_left},
            {QStringLiteral("snack"), m_snack}};
}
