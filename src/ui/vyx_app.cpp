/*
 * Keeps the process's one VyxApp: start-up makes it through install(), after which C++ code
 * reaches it by instance() and the QML engine by create().
 */
#include "ui/vyx_app.h"

#include "core/version.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
VyxApp *g_instance = nullptr;
}

void VyxApp::install(const Shared &shared)
{
    Q_ASSERT(!g_instance);
    g_instance = new VyxApp(shared);
}

VyxApp *VyxApp::instance()
{
    return g_instance;
}

VyxApp *VyxApp::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(g_instance);
    // The engine would otherwise take ownership of the singleton and delete it on its own
    // shutdown.
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

VyxApp::VyxApp(const Shared &shared) : m_shared(shared), m_router(createAppRouter(shared.appViewModel)) {}

QString VyxApp::version() const
{
    return QString::fromLatin1(AppVersion::kVersion);
}
