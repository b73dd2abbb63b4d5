// Keys and overlays: the key table, the controls and strips, full screen and the page's messages.
#include "ui/screens/nativeplayer/live_player_controller.h"

#include "core/clock.h"
#include "ui/screens/nativeplayer/live_player_internal.h"
#include "player/fullscreen_window.h"

#include <QKeyEvent>

using namespace liveplayer;

bool LivePlayerController::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are taken, so releases and other events pass through. Returning true from
    // an event filter ends the event here. A key the table didn't use goes on to the window and
    // whatever holds the focus there.
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (_onHardwareKey(key->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// Each call restarts the hide delay, so repeated keys keep the controls up. While a lock is held
// no timer is started; the last _unlockControls() comes back here to start it. In full screen the
// call does nothing.
void LivePlayerController::_showControls()
{
    if (_osFullscreen)
        return;
    stopTimer(_hideTimer);
    const bool wasVisible = _controlsVisible;
    _controlsVisible = true;
    if (_controlsLocks == 0) {
        _hideTimer = m_clock->start(kHideMs, false, [this] {
            _hideTimer = 0;
            // Entering full screen does not stop this timer, so the state is looked at again when
            // it fires.
            if (_controlsLocks != 0 || _osFullscreen)
                return;
            _controlsVisible = false;
            if (!_guideOpen)
                _channelStripOpen = false;
            emit uiChanged();
        });
    }
    // The signal goes out only when the controls were hidden. A call that merely extends their
    // time causes no redraw.
    if (!wasVisible)
        emit uiChanged();
}

void LivePlayerController::hideControls()
{
    stopTimer(_hideTimer);
    _controlsVisible = false;
    emit uiChanged();
}

// Locks are counted, so two holders need two unlocks before the controls may hide. In full screen
// the lock still counts, but the controls are not brought up.
void LivePlayerController::_lockControls()
{
    ++_controlsLocks;
    stopTimer(_hideTimer);
    if (!_osFullscreen && !_controlsVisible) {
        _controlsVisible = true;
        emit uiChanged();
    }
}

void LivePlayerController::_unlockControls()
{
    // A surplus unlock is ignored; a negative count would match neither zero test and the hide
    // timer would not start again.
    if (_controlsLocks == 0)
        return;
    --_controlsLocks;
    if (_controlsLocks == 0)
        _showControls();
}

void LivePlayerController::toggleGuide()
{
    m_guideOpenPending = false;
    if (!_guideOpen) {
        _guideOpen = true;
        _controlsVisible = true;
        // An open guide needs at least one lock: 0 becomes 1, and a count already above that stays
        // as it is. Closing gives one back through _unlockControls(), so 1 falls to 0 and the hide
        // timer starts anew.
        _controlsLocks = qMax(1, _controlsLocks);
        stopTimer(_hideTimer);
        emit uiChanged();
    } else {
        _guideOpen = false;
        emit uiChanged();
        _unlockControls();
    }
}

void LivePlayerController::toggleChannelStrip()
{
    _channelStripOpen = !_channelStripOpen;
    // _showControls() stays silent when the controls are already up, so the strip's own change has
    // to be announced here.
    emit uiChanged();
    _showControls();
}

void LivePlayerController::openChannelStrip()
{
    if (!_channelStripOpen) {
        _channelStripOpen = true;
        emit uiChanged();
    }
    _showControls();
}

void LivePlayerController::collapseChannelStrip()
{
    if (_channelStripOpen) {
        _channelStripOpen = false;
        emit uiChanged();
    }
}

// The left half steps back and the rest forward. With a width of 800, x = 399 gives -10 and x =
// 400 gives +10.
void LivePlayerController::_onDoubleTapAt(qreal x, qreal width)
{
    _rewind(x < width / 2 ? -kTapStep : kTapStep);
    _reclaimFocus();
}

void LivePlayerController::_toggleOsFullscreen()
{
    if (!m_playerWindow)
        return;
    try {
        // The window itself is asked, not _osFullscreen, so the toggle goes by the real state even
        // when the flag lags behind it.
        const bool on = !m_playerWindow->isFullScreen();
        m_playerWindow->setFullScreen(on);
        _osFullscreen = on;
        if (!on) {
            stopTimer(_fsHintTimer);
            _fsExitHintVisible = false;
        } else {
            // The flag must be set by now, because _showFsExitHint() returns at once while
            // _osFullscreen is false.
            _showFsExitHint();
        }
        emit uiChanged();
    } catch (const std::exception &e) {
        qCWarning(lcNativePlayer).noquote() << QStringLiteral("NativePlayer toggle fullscreen: ") + QString::fromUtf8(e.what());
    }
    _reclaimFocus();
}

// The flag, hint and timer are reset even when there is no window or the window throws. Otherwise
// Back would keep landing in its full-screen branch and never reach the guide, the controls or the
// way out.
void LivePlayerController::_exitOsFullscreen()
{
    if (m_playerWindow) {
        try {
            if (m_playerWindow->isFullScreen())
                m_playerWindow->setFullScreen(false);
        } catch (...) { }
    }
    _osFullscreen = false;
    _fsExitHintVisible = false;
    stopTimer(_fsHintTimer);
    emit uiChanged();
    _reclaimFocus();
}

void LivePlayerController::_showFsExitHint()
{
    if (!_osFullscreen)
        return;
    _fsExitHintVisible = true;
    stopTimer(_fsHintTimer);
    _fsHintTimer = m_clock->start(kFsHintMs, false, [this] {
        // A one-shot timer has ended once it fires. Clearing the id keeps a later stopTimer() from
        // stopping a number that is no longer this timer's.
        _fsHintTimer = 0;
        _fsExitHintVisible = false;
        emit uiChanged();
    });
    emit uiChanged();
}

void LivePlayerController::windowEnteredFullscreen()
{
    _osFullscreen = true;
    _fsExitHintVisible = false;
    _showFsExitHint();
    _reclaimFocus();
}

void LivePlayerController::windowLeftFullscreen()
{
    _osFullscreen = false;
    _fsExitHintVisible = false;
    stopTimer(_fsHintTimer);
    emit uiChanged();
    _reclaimFocus();
}

// Takes over the window's state without showing the exit hint. start() needs it for a window that
// was full screen before the player opened, as no state change is reported then.
void LivePlayerController::_syncFullscreenFlag()
{
    if (!m_playerWindow)
        return;
    const bool on = m_playerWindow->isFullScreen();
    if (on != _osFullscreen) {
        _osFullscreen = on;
        emit uiChanged();
    }
}

void LivePlayerController::_reclaimFocus()
{
    emit reclaimFocusRequested();
}

// Full screen is given up before the router is asked to go back, so the next screen does not
// inherit it. LiveMediaSession releases its claim on the same signal.
void LivePlayerController::_leave()
{
    _exitOsFullscreen();
    emit leaveRequested();
}

void LivePlayerController::handleWebMessage(const QJsonValue &message)
{
    const QString kind = decodeMessage(message).value(QStringLiteral("vyx")).toString();
    if (kind == QLatin1String("firstFrame")) {
        qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: first frame ch=%1 t=%2")
                                                .arg(_channel ? _channel->id : 0)
                                                .arg(QDateTime::currentMSecsSinceEpoch());
        emit firstFrameShown();
        return;
    }
    if (kind != QLatin1String("escape"))
        return;
    // Escape from the page has two steps only, full screen and then leaving. It does not close the
    // guide, the strip or a typed number first, as the Back keys in _onHardwareKey() do.
    if (_osFullscreen)
        _exitOsFullscreen();
    else
        _leave();
}

// The order of the checks decides who gets a key: first the keys that work wherever the focus is,
// then digits and the OK that commits a number, then the focused controls, and last seeking and
// pause. False hands the key on to the focused item.
bool LivePlayerController::_onHardwareKey(int key)
{
    switch (key) {
    case Qt::Key_F11:
        _toggleOsFullscreen();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Back:
    case Qt::Key_Backspace:
        // Each press undoes one layer, the topmost first. With guide and strip both open and no
        // other lock held, the first press closes the guide, the second the strip, the third hides
        // the controls and the fourth leaves.
        if (!m_numberEntry.isEmpty()) {
            cancelNumber();
        } else if (_osFullscreen) {
            _exitOsFullscreen();
        } else if (_guideOpen) {
            // Closing the guide also gives back the hold it had on the controls.
            toggleGuide();
        } else if (_channelStripOpen) {
            collapseChannelStrip();
        } else if (_controlsVisible) {
            hideControls();
            _reclaimFocus();
        } else {
            _leave();
        }
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp:
    case Qt::Key_Plus:
        zap(1);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown:
    case Qt::Key_Minus:
        zap(-1);
        return true;
    case Qt::Key_Home:
        startOver();
        return true;
    case Qt::Key_End:
        _goLive();
        return true;
    default:
        break;
    }
    // Qt's digit keys are consecutive, so Key_7 - Key_0 is 7. Without a channel list digits fall
    // through to the end and stay unused.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && hasChannelList()) {
        typeDigit(key - Qt::Key_0);
        return true;
    }
    // A typed number is committed by OK, wherever the focus is.
    if (!m_numberEntry.isEmpty() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select)) {
        commitNumber();
        return true;
    }
    // With the focus on the controls the arrows and OK move and press;
    // each key keeps the controls up a while longer.
    const bool navigationKey = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_Space;
    if (m_overlayFocused && _controlsVisible && !_osFullscreen && navigationKey) {
        _showControls();
        return false;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_J:
        _rewind(-kKeyStep);
        return true;
    case Qt::Key_Right:
    case Qt::Key_L:
        _rewind(kKeyStep);
        return true;
    case Qt::Key_Space:
        _togglePause();
        return true;
    case Qt::Key_Down:
    case Qt::Key_K:
        _goLive();
        return true;
    case Qt::Key_Up:
    case Qt::Key_I:
        // One of these two calls does nothing in either state: the controls stay away in full
        // screen, and the hint stays away outside it.
        _showControls();
        _showFsExitHint();
        if (key == Qt::Key_Up && !_osFullscreen)
            emit focusControlsRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // OK on the bare picture brings the controls and puts the focus on them.
        _showControls();
        _showFsExitHint();
        if (!_osFullscreen)
            emit focusControlsRequested();
        return true;
    default:
        return false;
    }
}
