#include "cli_command.h"

#include "core/state_error.h"
#include "data/update/update_signature.h"
#include "data/update/windows_update.h"

VYX_CLI_COMMAND(QStringLiteral("verify-update"), QStringLiteral("FILE --sha256 HEX [--signature B64] [--public-key B64]"),
                QStringLiteral("check a downloaded installer's SHA-256, executable header and, with --public-key, its Ed25519 "
                               "signature; prints ok or the refusal"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    if (args.positional().size() != 1)
                        throw CliError(QStringLiteral("verify-update: expected one FILE"));
                    const QString file = args.positional().first();
                    UpdateSignature::TrustedKey key;
                    if (const auto publicKey = args.option(QStringLiteral("public-key"))) {
                        const auto raw = UpdateSignature::decodeKey(*publicKey);
                        if (!raw)
                            throw CliError(QStringLiteral("verify-update: --public-key must be base64 of a 32-byte Ed25519 key"));
                        key.configured = true;
                        key.raw = *raw;
                    }
                    try {
                        co_await WindowsUpdate::verifyFile(file, args.required(QStringLiteral("sha256")));
                        UpdateSignature::checkFile(file, args.option(QStringLiteral("signature")), key);
                    } catch (const StateError &e) {
                        throw CliError(e.message());
                    }
                    cliOut(QStringLiteral("ok"));
                    co_return 0;
                });
