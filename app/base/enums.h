#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <concepts>
#include <optional>
#include <string_view>

namespace orvex {

namespace enum_detail {

constexpr std::size_t countNames(std::string_view list)
{
    return std::size_t(std::count(list.begin(), list.end(), ',')) + 1;
}

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Splits the stringised enumerator list "a, b, c" into its names.
template <std::size_t N> constexpr std::array<std::string_view, N> splitNames(std::string_view list)
{
    std::array<std::string_view, N> names{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < N; ++i) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::size_t b = start;
        std::size_t e = end;
        while (b < e && isBlank(list[b]))
            ++b;
        while (e > b && isBlank(list[e - 1]))
            --e;
        names[i] = list.substr(b, e - b);
        start = end + 1;
    }
    return names;
}

} // namespace enum_detail

// Declares an enumeration and the names of its values from one list, so the two cannot drift.
// The names are what is stored, sent and compared, and the order is the index; both are data.
// TypeText is the enumeration's own name in the text form "Type.value".
#define ORVEX_ENUM(Type, TypeText, ...)                                                                                \
    enum class Type : int { __VA_ARGS__ };                                                                             \
    inline constexpr auto kEnumNames_##Type                                                                            \
        = ::orvex::enum_detail::splitNames<::orvex::enum_detail::countNames(#__VA_ARGS__)>(#__VA_ARGS__);              \
    constexpr const auto& enumNameTable(Type)                                                                          \
    {                                                                                                                  \
        return kEnumNames_##Type;                                                                                      \
    }                                                                                                                  \
    constexpr std::string_view enumTypeText(Type)                                                                      \
    {                                                                                                                  \
        return TypeText;                                                                                               \
    }

ORVEX_ENUM(ManagementSystem, "ManagementSystem", orvex, earthlink, sas4)
ORVEX_ENUM(AppTab, "AppTab", debts, reseller, devices, admin)
ORVEX_ENUM(ToastType, "ToastType", success, info, warning, error)

// An enumeration declared with ORVEX_ENUM.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e)
{
    enumNameTable(e);
    enumTypeText(e);
};

template <NamedEnum E> constexpr int enumCount()
{
    return int(enumNameTable(E{}).size());
}

// The values in declaration order.
template <NamedEnum E> constexpr std::array<E, enumNameTable(E{}).size()> enumValues()
{
    std::array<E, enumNameTable(E{}).size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = E(int(i));
    return values;
}

// The value's name; empty for a number that is no value of E.
template <NamedEnum E> constexpr std::string_view enumNameView(E value)
{
    const auto& names = enumNameTable(value);
    const int index = int(value);
    return index >= 0 && std::size_t(index) < names.size() ? names[std::size_t(index)] : std::string_view();
}

template <NamedEnum E> QString enumName(E value)
{
    const std::string_view name = enumNameView(value);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// "Type.value", the enumeration's text form.
template <NamedEnum E> QString enumText(E value)
{
    const std::string_view type = enumTypeText(value);
    return QString::fromLatin1(type.data(), qsizetype(type.size())) + QLatin1Char('.') + enumName(value);
}

// The value with exactly this name (case-sensitive), or none.
template <NamedEnum E> std::optional<E> enumFromName(QStringView name)
{
    const auto& names = enumNameTable(E{});
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i].data(), qsizetype(names[i].size())))
            return E(int(i));
    }
    return std::nullopt;
}

template <NamedEnum E> E enumFromName(QStringView name, E fallback)
{
    return enumFromName<E>(name).value_or(fallback);
}

} // namespace orvex
