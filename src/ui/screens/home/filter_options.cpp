/*
 * Supplies the genre and country names that the catalogue filter offers and sends. A name's
 * position is its identity: HomeFilterForm keeps one flag per position and turns the set flags
 * back into names when it builds a request. The order and length of both lists are therefore tied
 * to the flag lists and their size constants.
 */
#include "ui/screens/home/filter_options.h"

namespace FilterOptions {

// Flag 0 stands for "Боевик" and flag 2 for "Комедия", so setting just these two puts
// "Боевик,Комедия" into the request. Reordering the names would change what an existing flag list
// means.
const QStringList &genreNames()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // returned reference. The length must equal HomeFilterForm::kGenreCount: a name past that
    // count would have no flag and could not be chosen.
    static const QStringList names{QStringLiteral("Боевик"),   QStringLiteral("Приключения"), QStringLiteral("Комедия"),
                                   QStringLiteral("Криминал"), QStringLiteral("Детектив"),    QStringLiteral("Драма"),
                                   QStringLiteral("Семейный"), QStringLiteral("Фэнтези"),     QStringLiteral("История"),
                                   QStringLiteral("Ужасы"),    QStringLiteral("Мелодрама"),   QStringLiteral("Фантастика"),
                                   QStringLiteral("Триллер"),  QStringLiteral("Военный"),     QStringLiteral("Вестерн")};
    return names;
}

// Works like genreNames(), with HomeFilterForm::kCountryCount as the matching length: index 0 is
// "США" and index 69 is "Йемен".
const QStringList &countryNames()
{
    // The chosen names are joined with commas for the request, so no name may contain a comma
    // itself. A new entry needs the count constant raised with it, and placing it at the end keeps
    // the existing positions.
    static const QStringList names{QStringLiteral("США"),        QStringLiteral("Албания"),
                                   QStringLiteral("Аргентина"),  QStringLiteral("Австралия"),
                                   QStringLiteral("Австрия"),    QStringLiteral("Бангладеш"),
                                   QStringLiteral("Бельгия"),    QStringLiteral("Босния и Герцеговина"),
                                   QStringLiteral("Бразилия"),   QStringLiteral("Болгария"),
                                   QStringLiteral("Камбоджа"),   QStringLiteral("Канада"),
                                   QStringLiteral("Чили"),       QStringLiteral("Китай"),
                                   QStringLiteral("Колумбия"),   QStringLiteral("Хорватия"),
                                   QStringLiteral("Дания"),      QStringLiteral("Доминикана"),
                                   QStringLiteral("Египет"),     QStringLiteral("Эстония"),
                                   QStringLiteral("Финляндия"),  QStringLiteral("Франция"),
                                   QStringLiteral("Грузия"),     QStringLiteral("Германия"),
                                   QStringLiteral("Греция"),     QStringLiteral("Гонконг"),
                                   QStringLiteral("Венгрия"),    QStringLiteral("Исландия"),
                                   QStringLiteral("Индия"),      QStringLiteral("Индонезия"),
                                   QStringLiteral("Ирландия"),   QStringLiteral("Израиль"),
                                   QStringLiteral("Италия"),     QStringLiteral("Япония"),
                                   QStringLiteral("Казахстан"),  QStringLiteral("Косово"),
                                   QStringLiteral("Ливан"),      QStringLiteral("Люксембург"),
                                   QStringLiteral("Малайзия"),   QStringLiteral("Мальта"),
                                   QStringLiteral("Мексика"),    QStringLiteral("Монако"),
                                   QStringLiteral("Монголия"),   QStringLiteral("Марокко"),
                                   QStringLiteral("Нидерланды"), QStringLiteral("Новая Зеландия"),
                                   QStringLiteral("Норвегия"),   QStringLiteral("Северная Македония"),
                                   QStringLiteral("Польша"),     QStringLiteral("Португалия"),
                                   QStringLiteral("Катар"),      QStringLiteral("Румыния"),
                                   QStringLiteral("Россия"),     QStringLiteral("Сербия"),
                                   QStringLiteral("Словакия"),   QStringLiteral("Словения"),
                                   QStringLiteral("ЮАР"),        QStringLiteral("Корея Южная"),
                                   QStringLiteral("Испания"),    QStringLiteral("Швеция"),
                                   QStringLiteral("Швейцария"),  QStringLiteral("Тайвань"),
                                   QStringLiteral("Таиланд"),    QStringLiteral("Тунис"),
                                   QStringLiteral("Турция"),     QStringLiteral("ОАЭ"),
                                   QStringLiteral("Украина"),    QStringLiteral("Великобритания"),
                                   QStringLiteral("Вьетнам"),    QStringLiteral("Йемен")};
    return names;
}

} // namespace FilterOptions
