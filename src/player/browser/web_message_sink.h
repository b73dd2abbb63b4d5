#pragma once

#include <QObject>

/// The object pages reach over the view's web channel.
class WebMessageSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    void post(const QString &text) { Q_EMIT posted(text); }
Q_SIGNALS:
    void posted(const QString &text);
};
