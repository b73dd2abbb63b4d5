#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <vector>

/// One location on the navigation stack, resolved against the route table.
struct RouteEntry {
    QString location; ///< as navigated to, e.g. "/p/c/7?title=Best"
    QString route; ///< the matching route's path, e.g. "/p/c/:id"; "" when nothing matched
    QString screen; ///< screen name, e.g. "CollectionScreen"; "NotFoundScreen" when nothing matched
    QVariantMap params; ///< decoded parameters of the screen; a null QVariant stands for none
    QStringList callbacks; ///< navigation callbacks the route hands its screen
    QVariant extra; ///< the extra value of the navigation

    bool found() const { return !route.isEmpty(); }
    /// {location, route, screen, params, callbacks, found} for QML.
    QVariantMap toVariantMap() const;
};

/// The application's flat route table; the first matching row wins.
class RouteTable {
public:
    struct Row {
        QString path; ///< pattern; ":name" matches one non-empty segment
        QString screen;
        QStringList callbacks;
    };

    static const std::vector<Row> &rows();

    /// Matches location (path, optional query and fragment) against the
    /// table and decodes the screen's parameters. extra is the navigation's
    /// extra value ("/k" reads a map from it).
    static RouteEntry resolve(const QString &location, const QVariant &extra = {});

    /// Query parameters decoded as form components ("+" is a space);
    /// the last occurrence of a key wins.
    static QVariantMap decodeQuery(const QString &query);
    /// Percent-decoding of one path segment ("+" stays "+").
    static QString decodePathComponent(const QString &raw);
    /// Percent-encoding of a text as one path segment ("/", "?", "#" encoded).
    static QString encodePathComponent(const QString &text);
    /// Form encoding of a query component (space becomes "+").
    static QString encodeQueryComponent(const QString &text);
    /// Integer of a text, or none.
    static std::optional<qint64> parseInt(const QString &text);
};
