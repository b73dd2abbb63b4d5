/*
 * Keeps one process-wide object that install() creates and the QML factory later returns, so
 * install() must run first. It also filters application events for the reminder notice.
 */
#include "ui/vyx_app.h"

#include "core/version.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQmlEngine>

namespace {
VyxApp *g_instance = nullptr;
}

void VyxApp::install(const Shared &shared)
{
    Q_ASSERT(!g_instance);
    g_instance = new VyxApp(shared);
    // Filtering on the application object sees events before their receivers do.
    if (shared.reminders && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(g_instance);
}

// While a notice is visible, handleKey() decides the outcome: true stops the key here, false lets
// it travel on to the window.
bool VyxApp::eventFilter(QObject *watched, QEvent *event)
{
    // Once per key, where the window receives it.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && m_shared.reminders && m_shared.reminders->noticeVisible())
        return m_shared.reminders->handleKey(static_cast<QKeyEvent *>(event)->key());
    return QObject::eventFilter(watched, event);
}

VyxApp *VyxApp::instance()
{
    return g_instance;
}

VyxApp *VyxApp::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(g_instance);
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

VyxApp::VyxApp(const Shared &shared) : m_shared(shared), m_router(createAppRouter(shared.appViewModel)) { }

QString VyxApp::version() const
{
    return QString::fromLatin1(AppVersion::kVersion);
}
