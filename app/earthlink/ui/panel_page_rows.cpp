#include "app/earthlink/ui/panel_page_rows.h"

#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_theme.h"
#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

QWidget* panelPageSection(const QString& title, QWidget* content, int gap)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, gap, 0, 0);
    column->setSpacing(8);
    auto* heading = plainTextLabel(title, 13, 800, appColors().secondaryText);
    alignToLanguageStart(heading);
    heading->setContentsMargins(4, 0, 4, 0);
    column->addWidget(heading);
    column->addWidget(content);
    return box;
}

AppCard* panelInfoCard(const QList<PanelInfoRow>& rows, QHash<QString, QString>& shown, const QString& language)
{
    const AppColors& c = appColors();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const PanelInfoRow& row : rows) {
        shown.insert(row.label, row.value);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = plainTextLabel(row.label, 13, 500, c.secondaryText);
        alignToLanguageStart(name);
        line->addWidget(name);
        auto* value = plainTextLabel(row.value.isEmpty() ? u"—"_s : row.value, 13.5, 700, c.text);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        // At the row's end in either direction.
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        line->addWidget(value, 1);
        if (row.copyable && !row.value.isEmpty()) {
            auto* copy = new IconButton(Icon::contentCopy, 16);
            copy->setColor(c.secondaryText);
            copy->setDiameter(28);
            const QString plain = row.value.startsWith(QChar(0x200E)) ? row.value.mid(1) : row.value;
            QObject::connect(copy, &QAbstractButton::clicked, copy, [plain, language] {
                QGuiApplication::clipboard()->setText(plain);
                showToast(pickByLanguage(language, u"تم النسخ"_s, u"Copied"_s));
            });
            line->addWidget(copy);
        }
        column->addLayout(line);
    }
    auto* card = new AppCard(inner);
    card->setPlain(true);
    card->setPadding(QMargins(16, 14, 12, 14));
    return card;
}

} // namespace orvex
