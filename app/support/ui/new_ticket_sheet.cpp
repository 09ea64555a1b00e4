/*
 * Builds the form for a new support ticket and sends it. What the sheet shows follows from the
 * chosen category, the error text and the sending flag: code changes one of them, then calls
 * refresh, which brings marks, counter, error and button in line. Submitting checks the trimmed
 * input, asks for a client, waits for the backend, and then either closes the sheet with true or
 * puts the error up and frees the button. The text limiter is a free function that other editors
 * can use too.
 */
#include "app/support/ui/new_ticket_sheet.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/boxed_field.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/support/support_api.h"
#include "app/support/ui/support_pieces.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One category of the sheet: a radio mark, its icon in its colour, its name and, for a system
// issue, the "free" badge.
class CategoryOption final : public QAbstractButton
{
public:
    CategoryOption(const QString& code, QWidget* parent = nullptr) : QAbstractButton(parent), m_code(code)
    {
        setObjectName(u"supportCategory-"_s + code);
        setCursor(Qt::PointingHandCursor);
        // A click flips the checked state before clicked is emitted, so a second click on the
        // chosen option would clear it; the sheet's refresh then sets it again from the chosen
        // category.
        setCheckable(true);
        setFixedHeight(50);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = supportCategoryColor(m_code);
        const bool chosen = isChecked();
        // The inset is half of the 1.4 px outline, which would otherwise be cut at the widget's
        // edge.
        const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
        p.setPen(chosen ? QPen(colour, 1.4) : QPen(c.border, 1));
        p.setBrush(chosen ? style::withAlpha(colour, 0.10) : Qt::transparent);
        p.drawRoundedRect(box, 12, 12);
        // Places are written for left-to-right and mirrored otherwise: at width 300 the mark at x
        // 12, 22 wide, moves to 300 - 12 - 22 = 266.
        const auto at = [this](QRect r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        paintIcon(p, at(QRect(12, 14, 22, 22)), chosen ? Icon::radioChecked : Icon::radioUnchecked,
            chosen ? colour : c.secondaryText, 22);
        paintIcon(p, at(QRect(42, 14, 22, 22)), supportCategoryIcon(m_code), colour, 22);
        p.setFont(appFont(13.5, 800));
        p.setPen(c.text);
        const QString name = translate(supportCategoryTextKey(m_code));
        // Measured while the name's font is set; the badge switches the font and starts 8 px after
        // the name, at 74 + 90 + 8 = 172 for a name 90 px wide.
        const qreal nameWidth = QFontMetricsF(p.font()).horizontalAdvance(name);
        p.drawText(at(QRect(74, 0, width() - 74 - 12, height())), Qt::AlignLeading | Qt::AlignVCenter, name);
        if (m_code != u"system_issue")
            return;
        const QString badge = translate("support_free_badge");
        p.setFont(appFont(10.5, 900));
        const qreal badgeWidth = QFontMetricsF(p.font()).horizontalAdvance(badge) + 14;
        const QRectF pill = at(QRect(int(74 + nameWidth + 8), 15, int(badgeWidth), 20));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.success, 0.16));
        p.drawRoundedRect(pill, 10, 10);
        p.setPen(c.success);
        p.drawText(pill, Qt::AlignCenter, badge);
    }

private:
    QString m_code;
};

} // namespace

void limitPlainText(QTextEdit* edit, int limit)
{
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        // setPlainText would raise textChanged again from inside its own handler. It also puts the
        // cursor at the start, hence the move to the end, wherever the typing was.
        QSignalBlocker quiet(edit);
        edit->setPlainText(text.left(limit));
        edit->moveCursor(QTextCursor::End);
        emit edit->textChanged();
    });
}

NewSupportTicketSheet::NewSupportTicketSheet(SupportClient client, QWidget* parent)
    : QWidget(parent), m_client(std::move(client))
{
    setObjectName(u"newSupportTicket"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    QLabel* title = plainTextLabel(translate("support_new_ticket"), 17, 900, c.text);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(plainTextLabel(translate("support_select_category"), 12.5, 700, c.secondaryText));
    for (const char* code : kSupportCategories) {
        auto* option = new CategoryOption(QString::fromLatin1(code));
        connect(option, &QAbstractButton::clicked, this,
            [this, code = QString::fromLatin1(code)] { chooseCategory(code); });
        // refresh pairs the options with kSupportCategories by index, so they must be appended in
        // that array's order.
        m_options.append(option);
        column->addWidget(option);
    }
    auto* subject = new BoxedTextField(translate("support_subject_label"));
    subject->setObjectName(u"supportSubject"_s);
    m_subject = subject->lineEdit();
    m_subject->setMaxLength(kSubjectLimit);
    column->addWidget(subject);
    auto* body = new BoxedTextField(translate("support_body_label"), std::nullopt, 5);
    body->setObjectName(u"supportBody"_s);
    m_body = body->textEdit();
    // The limiter has to be connected before refresh: slots run in connection order, so the
    // counter sees the text already cut, 3000 / 3000 after a longer paste.
    limitPlainText(m_body, kBodyLimit);
    column->addWidget(body);
    m_count = plainTextLabel(QString(), 11, 600, c.secondaryText);
    m_count->setObjectName(u"supportBodyCount"_s);
    m_count->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_count->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_count);
    // refresh also uses m_errorLabel and m_submit, made further down, so the body must stay
    // untouched until they exist.
    connect(m_body, &QTextEdit::textChanged, this, &NewSupportTicketSheet::refresh);
    m_errorLabel = wrappedTextLabel(QString(), 12.5, 700, c.error);
    m_errorLabel->setObjectName(u"supportSheetError"_s);
    column->addWidget(m_errorLabel);
    m_submit = new GradientButton(translate("support_submit"));
    m_submit->setObjectName(u"supportSubmit"_s);
    m_submit->setColors(QList<QColor>{c.accent, c.accent});
    m_submit->setIconGlyph(Icon::send);
    m_submit->setButtonHeight(48);
    QPointer<NewSupportTicketSheet> self(this);
    connect(m_submit, &QAbstractButton::clicked, this, [self] {
        if (self)
            detach(self->submit());
    });
    column->addWidget(m_submit);
    refresh();
}

void NewSupportTicketSheet::chooseCategory(const QString& category)
{
    m_category = category;
    refresh();
}

void NewSupportTicketSheet::refresh()
{
    for (int i = 0; i < m_options.size(); ++i)
        static_cast<QAbstractButton*>(m_options[i])->setChecked(QLatin1StringView(kSupportCategories[i]) == m_category);
    // Counts the text as typed, untrimmed: two blanks, "hi" and two blanks show 6 though 2
    // characters are sent.
    m_count->setText(QString::number(m_body->toPlainText().size()) + u" / "_s + QString::number(kBodyLimit));
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_submit->setText(translate(m_sending ? "support_sending" : "support_submit"));
    m_submit->setBusyText(translate("support_sending"));
    m_submit->setBusy(m_sending);
    m_submit->setEnabled(!m_sending);
}

QCoro::Task<> NewSupportTicketSheet::submit()
{
    const QString subject = m_subject->text().trimmed();
    const QString body = m_body->toPlainText().trimmed();
    if (m_category.isEmpty() || subject.isEmpty() || body.isEmpty()) {
        m_error = translate("support_fill_required");
        refresh();
        co_return;
    }
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    // A disabled button stops clicks only; submit is public, so the flag also keeps a second call
    // from sending the ticket twice.
    if (!client || m_sending)
        co_return;
    m_sending = true;
    m_error.clear();
    refresh();
    QPointer<NewSupportTicketSheet> self(this);
    auto creating = SupportApi(client).createTicket(m_category, subject, body);
    const ApiResult<bool> result = co_await creating;
    // The sheet may be gone after the wait. self lives in the coroutine's frame, so it can be
    // tested before any member is touched.
    if (!self)
        co_return;
    if (result.isSuccess()) {
        // The sending flag stays set, so the button is not freed while the sheet closes.
        closeRoute(this, true);
        co_return;
    }
    m_sending = false;
    const QString message = result.error().message;
    m_error = message.isEmpty() ? translate("support_create_failed") : message;
    refresh();
}

} // namespace orvex
