#pragma once

#include <QByteArray>
#include <QString>

/// Makes update packages: the stub (an installer executable), a ZIP of a
/// folder, the stamp and the trailer. For the demo service, tests and tools.
class VyxPackageBuilder {
public:
    /// Writes outPath from the stub file, every file under dir (Unix modes
    /// kept) and the stamp (1 to 512 bytes of UTF-8). Throws std::runtime_error.
    static void buildVyxPackage(const QString &stubPath, const QString &dir, const QString &stamp, const QString &outPath);
    /// Stub, payload, stamp and the trailer, as given: no checks, so tests
    /// can make broken packages too.
    static QByteArray assemble(const QByteArray &stub, const QByteArray &payload, const QByteArray &stamp);
};
