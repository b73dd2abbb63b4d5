// VYXApplyUpdate: started detached by the installer with the staging and
// runtime folders (and the application's process id); see UpdateHelper.
#include "data/update/update_helper.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return UpdateHelper::run(QCoreApplication::applicationDirPath(), app.arguments().mid(1));
}
