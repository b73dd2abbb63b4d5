/*
 * Restores a window's geometry at start-up and stores it again as it changes. show() reads the
 * saved JSON, place() fits it to the screens present now, and the window opens there; afterwards
 * its change signals restart a timer that ends in remember(), which writes the state back.
 * m_normal carries the last windowed geometry between these steps. The window must be set before
 * show(), and the preferences too if saved geometry is to be used.
 */
#include "ui/components/window_placement.h"

#include "data/prefs/preferences.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <algorithm>

namespace {
constexpr int kRememberDelayMs = 400;

qint64 area(const QRect &r)
{
    // Widened before multiplying so that the product cannot overflow int; an empty intersection is
    // invalid and counts as 0.
    return r.isValid() ? qint64(r.width()) * r.height() : 0;
}

// The rectangle moved (not resized) so that it lies inside `bounds`.
QRect moveInside(QRect r, const QRect &bounds)
{
    // QRect::right() is left + width - 1, hence the + 1: for bounds 0 to 1919 and a width of 800
    // the last allowed left is 1120. The inner max keeps clamp's limits in order when the
    // rectangle is wider than the bounds; it then sticks to their left edge.
    r.moveLeft(std::clamp(r.left(), bounds.left(), std::max(bounds.left(), bounds.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - r.height() + 1)));
    return r;
}

// A wanted height of 300 with a minimum of 480 gives 480 on a screen 1080 high, but 400 on one
// only 400 high.
QSize fit(QSize wanted, QSize minimum, const QRect &screen)
{
    // The minimum wins only where the screen has room for it.
    const int w = std::min(std::max(wanted.width(), minimum.width()), screen.width());
    const int h = std::min(std::max(wanted.height(), minimum.height()), screen.height());
    return {std::max(1, w), std::max(1, h)};
}
} // namespace

WindowPlacement::WindowPlacement(QObject *parent) : QObject(parent)
{
    // Each change restarts the timer, so a drag causes one write, 400 ms after its last step.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kRememberDelayMs);
    connect(&m_debounce, &QTimer::timeout, this, &WindowPlacement::remember);
}

WindowPlacement::~WindowPlacement()
{
    // A change still waiting for the timer would otherwise be lost.
    if (m_debounce.isActive())
        remember();
}

QRect WindowPlacement::place(const QList<QRect> &screens, const std::optional<QRect> &saved, QSize preferred, QSize minimum)
{
    if (screens.isEmpty())
        return QRect(QPoint(0, 0), saved ? saved->size() : preferred);
    if (saved && saved->isValid()) {
        // The screen that shows most of the saved window.
        const QRect *best = nullptr;
        for (const QRect &s : screens) {
            // Strictly greater, starting from 0: a screen that shows nothing of the window is
            // never chosen, and a tie keeps the earlier one.
            if (area(s.intersected(*saved)) > (best ? area(best->intersected(*saved)) : 0))
                best = &s;
        }
        if (best) {
            const QSize size = fit(saved->size(), minimum, *best);
            return moveInside(QRect(saved->topLeft(), size), *best);
        }
    }
    // Reached without valid saved geometry, or when its screen is no longer there.
    const QRect &primary = screens.first();
    const QSize size = fit(preferred, minimum, primary);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(primary.center());
    return moveInside(r, primary);
}

std::optional<WindowPlacement::Saved> WindowPlacement::fromJson(const QJsonObject &json)
{
    const auto number = [&json](const char *key) { return json.value(QLatin1String(key)); };
    for (const char *key : {"x", "y", "width", "height"}) {
        if (!number(key).isDouble())
            return std::nullopt;
    }
    // toInt() gives 0 for a number that is not whole, so a fractional width or height is rejected
    // below.
    const QRect r(number("x").toInt(), number("y").toInt(), number("width").toInt(), number("height").toInt());
    if (r.width() <= 0 || r.height() <= 0)
        return std::nullopt;
    return Saved{r, json.value(QLatin1String("maximized")).toBool()};
}

QJsonObject WindowPlacement::toJson(const Saved &saved)
{
    return QJsonObject{{QStringLiteral("x"), saved.geometry.x()},
                       {QStringLiteral("y"), saved.geometry.y()},
                       {QStringLiteral("width"), saved.geometry.width()},
                       {QStringLiteral("height"), saved.geometry.height()},
                       {QStringLiteral("maximized"), saved.maximized}};
}

void WindowPlacement::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
            connect(m_window, signal, this, &WindowPlacement::scheduleRemember);
        connect(m_window, &QWindow::visibilityChanged, this, &WindowPlacement::scheduleRemember);
    }
    emit windowChanged();
}

Preferences *WindowPlacement::preferencesObject() const
{
    return m_preferences;
}

void WindowPlacement::setPreferencesObject(Preferences *object)
{
    m_preferences = object;
    emit preferencesChanged();
}

void WindowPlacement::show()
{
    if (!m_window)
        return;
    std::optional<Saved> saved;
    if (m_preferences) {
        if (const auto value = m_preferences->store().value(QString::fromLatin1(kKey)); value && value->isObject())
            saved = fromJson(value->toObject());
    }
    QList<QRect> screens;
    // The primary screen goes first because place() falls back to the first entry.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    }
    const QRect r =
        place(screens, saved ? std::optional<QRect>(saved->geometry) : std::nullopt, kPreferredSize, m_window->minimumSize());
    // Set before showing, so a window that opens maximised still has a normal geometry to store.
    m_normal = r;
    m_window->setGeometry(r);
    if (saved && saved->maximized)
        m_window->showMaximized();
    else
        m_window->show();
    // Set last: scheduleRemember() ignores the changes caused by the placing itself.
    m_shown = true;
}

void WindowPlacement::scheduleRemember()
{
    if (!m_shown || !m_window)
        return;
    // The geometry of a maximised window must not replace the size it returns to.
    if (m_window->visibility() == QWindow::Windowed)
        m_normal = m_window->geometry();
    m_debounce.start();
}

void WindowPlacement::remember()
{
    m_debounce.stop();
    if (!m_shown || !m_window || !m_preferences)
        return;
    const QWindow::Visibility visibility = m_window->visibility();
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized || visibility == QWindow::FullScreen)
        return; // keep what was there: the next start opens windowed or maximised
    if (visibility == QWindow::Windowed)
        m_normal = m_window->geometry();
    const Saved saved{m_normal, visibility == QWindow::Maximized};
    m_preferences->store().setValue(QString::fromLatin1(kKey), toJson(saved));
}
