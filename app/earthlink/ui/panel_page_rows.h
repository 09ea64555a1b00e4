#pragma once

// What the EarthLink and SAS4 subscriber pages share: a section (its title over its content), a
// card of label and value rows, and the tap cards of his debt and of his location.

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace orvex {

class AppCard;

// The title (small, bold, muted, at the language's start) over the content, `gap` pixels under what
// stands before it.
QWidget* panelPageSection(const QString& title, QWidget* content, int gap);

struct PanelInfoRow
{
    QString label;
    QString value;
    bool copyable = false;
};

// A plain card of rows: the label at the start, the value at the end (wrapping when long, selectable,
// "—" for nothing) and, for a copyable value, a button that copies it (without a leading
// left-to-right mark) and says so in `language`. Each value goes into `shown` under its label.
AppCard* panelInfoCard(const QList<PanelInfoRow>& rows, QHash<QString, QString>& shown, const QString& language);

// A card that does something when tapped: an icon on its tile, a title, a trailing text and a
// chevron; outlined in `outline` when given.
class PanelTapCard final : public QAbstractButton
{
public:
    PanelTapCard(Icon icon, const QColor& iconColor, const QString& title, const QString& trailing,
        const QColor& trailingColor, std::optional<QColor> outline, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_iconColor;
    QString m_trailing;
    QColor m_trailingColor;
    std::optional<QColor> m_outline;
};

// His debt (`debtText`, red and outlined while he owes, else green) with "Manage debt" at its end.
PanelTapCard* panelDebtCard(qint64 debt, const QString& debtText, const QString& language);
// "Subscriber's location on the map".
PanelTapCard* panelLocationCard(const QString& language);

} // namespace orvex
