#pragma once

#include <QString>
#include <array>
#include <optional>

/// Catalogue sections, in the order the home screen offers them.
enum class Category { ALL, MOVIES, SERIES, TOONS, ANIME, DOCUMENTARY, TV_SHOW, ADULT };

inline constexpr std::array<Category, 8> kAllCategories{Category::ALL,     Category::MOVIES, Category::SERIES,
                                                        Category::TOONS,   Category::ANIME,  Category::DOCUMENTARY,
                                                        Category::TV_SHOW, Category::ADULT};

/// Tab title ("Главная", ...).
QString categoryTitle(Category c);
/// The value of the request header "Category" ("all", "movies", ...).
QString categoryApiValue(Category c);
bool categoryIsAdult(Category c);
/// The value's name ("TV_SHOW").
QString categoryName(Category c);
/// Its text form: "Category." + name.
QString categoryToString(Category c);
/// By name ("SERIES") or text form ("Category.SERIES"); none when unknown.
std::optional<Category> categoryFromName(const QString &name);
