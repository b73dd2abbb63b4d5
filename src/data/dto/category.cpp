/*
 * Translates catalogue sections into their three spellings: the Russian tab title, the lowercase
 * request value and the enumerator's own name. Each spelling comes from a separate switch, so a
 * new section needs a case in all three as well as an entry in kAllCategories. Only the enumerator
 * name can be turned back into a section, with or without its "Category." prefix.
 */
#include "data/dto/category.h"

QString categoryTitle(Category c)
{
    switch (c) {
    case Category::ALL:
        return QStringLiteral("Главная");
    case Category::MOVIES:
        return QStringLiteral("Фильмы");
    case Category::SERIES:
        return QStringLiteral("Сериалы");
    case Category::TOONS:
        return QStringLiteral("Мультфильмы");
    case Category::ANIME:
        return QStringLiteral("Аниме");
    case Category::DOCUMENTARY:
        return QStringLiteral("Документальные");
    case Category::TV_SHOW:
        return QStringLiteral("ТВ-Шоу");
    case Category::ADULT:
        return QStringLiteral("Для взрослых");
    }
    // Reached only by a value outside the enumerators, such as a bad cast; the result is then a
    // null string.
    return QString();
}

// Not always the lowercased name: TV_SHOW is sent as "show".
QString categoryApiValue(Category c)
{
    switch (c) {
    case Category::ALL:
        return QStringLiteral("all");
    case Category::MOVIES:
        return QStringLiteral("movies");
    case Category::SERIES:
        return QStringLiteral("series");
    case Category::TOONS:
        return QStringLiteral("toons");
    case Category::ANIME:
        return QStringLiteral("anime");
    case Category::DOCUMENTARY:
        return QStringLiteral("documentary");
    case Category::TV_SHOW:
        return QStringLiteral("show");
    case Category::ADULT:
        return QStringLiteral("adult");
    }
    return QString();
}

bool categoryIsAdult(Category c)
{
    return c == Category::ADULT;
}

QString categoryName(Category c)
{
    switch (c) {
    case Category::ALL:
        return QStringLiteral("ALL");
    case Category::MOVIES:
        return QStringLiteral("MOVIES");
    case Category::SERIES:
        return QStringLiteral("SERIES");
    case Category::TOONS:
        return QStringLiteral("TOONS");
    case Category::ANIME:
        return QStringLiteral("ANIME");
    case Category::DOCUMENTARY:
        return QStringLiteral("DOCUMENTARY");
    case Category::TV_SHOW:
        return QStringLiteral("TV_SHOW");
    case Category::ADULT:
        return QStringLiteral("ADULT");
    }
    return QString();
}

QString categoryToString(Category c)
{
    return QStringLiteral("Category.") + categoryName(c);
}

// Inverts categoryName by trying each section in turn, so the two can't drift apart. Matching is
// exact and case-sensitive: "series" gives none.
std::optional<Category> categoryFromName(const QString &name)
{
    QString n = name;
    // The prefix is 9 characters long, so "Category.TV_SHOW" becomes "TV_SHOW"; a bare name passes
    // through unchanged.
    if (n.startsWith(QLatin1String("Category.")))
        n = n.mid(9);
    for (const Category c : kAllCategories) {
        if (categoryName(c) == n)
            return c;
    }
    return std::nullopt;
}
