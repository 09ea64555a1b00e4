#pragma once

// What the EarthLink and SAS4 subscriber pages share: a section (its title over its content) and a
// card of label and value rows.

#include <QHash>
#include <QList>
#include <QString>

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

} // namespace orvex
