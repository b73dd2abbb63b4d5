#pragma once

#include "data/dto/json_readers.h"

#include <QByteArray>
#include <QtGlobal>

/// A test's own JSON text as a tree; a typo in the fixture stops the test.
inline Json parse(const QByteArray &text)
{
    auto v = parseJson(text);
    if (!v)
        qFatal("bad JSON in test: %s", text.constData());
    return *v;
}
